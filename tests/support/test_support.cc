/*
 * Implements the shared test fixtures. TempDir makes, fills, reads and removes a uniquely named
 * scratch folder. ScriptedKeyboard turns a text into key events. RunInFolder drives the program
 * in-process against a Screen and that keyboard and records how the run ended. RunOutcome owns the
 * Screen, so its rows can still be read after the run.
 */
#include "support/test_support.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "console/console.h"
#include "console/failure_stop.h"
#include "console/menu.h"
#include "platform/directory.h"

namespace kestrel::testing {

namespace fs = std::filesystem;

TempDir::TempDir() {
  // A name no other folder has: made here, not found.
  static std::atomic<unsigned> serial{0};
  // A clock reading plus a process-wide counter forms the name. create_directory fails when the
  // folder already exists, so a clash just tries the next serial, up to 100 times.
  const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path path = fs::temp_directory_path() /
                          ("kestrel-test-" + std::to_string(now) + "-" + std::to_string(serial++));
    std::error_code failed;
    if (fs::create_directory(path, failed)) {
      path_ = path.generic_string();
      return;
    }
  }
  throw std::runtime_error("cannot make a temporary folder");
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Tests make files read-only; make everything removable first.
  for (auto it = fs::recursive_directory_iterator(path_, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    // Symlinks are skipped, so permissions are never changed on whatever they point to outside the
    // folder; all errors are ignored so the destructor cannot throw.
    if (!it->is_symlink(ignored)) {
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
  }
  fs::remove_all(path_, ignored);
}

void TempDir::Write(std::string_view name, std::string_view bytes) const {
  std::ofstream out(PathOf(name), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A failed open and a short write both leave the stream failed, so this one check covers both.
  if (!out) throw std::runtime_error("cannot write " + PathOf(name));
}

std::string TempDir::Read(std::string_view name) const {
  std::ifstream in(PathOf(name), std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + PathOf(name));
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

bool TempDir::Exists(std::string_view name) const {
  std::error_code ignored;
  // symlink_status makes a dangling symlink count as existing.
  return fs::exists(fs::symlink_status(PathOf(name), ignored));
}

std::vector<std::string> TempDir::List(std::string_view subfolder) const {
  std::vector<std::string> names;
  // Unlike the other members, this throws filesystem_error when the folder does not exist.
  for (const auto& entry : fs::directory_iterator(PathOf(subfolder))) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

Key ScriptedKeyboard::ReadKey() {
  // Once the text is used up, every call gives kEnd.
  if (next_ >= keys_.size()) return Key{Key::Kind::kEnd, 0};
  const uint8_t byte = static_cast<uint8_t>(keys_[next_++]);
  // Enter is delivered as byte 13, carriage return.
  if (byte == '\n') return Key{Key::Kind::kByte, 13};
  if (byte == 3) return Key{Key::Kind::kBreak, 0};
  // compare with count 2 stops at the text's end, so an Escape at the end, or one not followed by
  // "[D", stays a plain byte 27.
  if (byte == 27 && keys_.compare(next_, 2, "[D") == 0) {
    next_ += 2;
    return Key{Key::Kind::kLeft, 0};
  }
  return Key{Key::Kind::kByte, byte};
}

std::string RunOutcome::Row(int row) const {
  std::string text = screen->RowText(row);
  // On an all-blank row, find_last_not_of gives npos, and npos + 1 wraps to 0, which empties the
  // row.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::vector<std::string> RunOutcome::Rows() const {
  std::vector<std::string> rows;
  for (int r = 0; r < Screen::kHeight; ++r) rows.push_back(Row(r));
  return rows;
}

std::string ScreenText(const RunOutcome& outcome) {
  std::string text;
  for (const std::string& row : outcome.Rows()) text += row + "\n";
  return text;
}

RunOutcome RunInFolder(const std::string& folder, std::string keys) {
  RunOutcome outcome;
  outcome.screen = std::make_unique<Screen>();
  ScriptedKeyboard keyboard(std::move(keys));
  Console console(*outcome.screen, keyboard);
  // ProgramEnd is the normal end and leaves `failure` empty; only a Failure is recorded and drawn.
  try {
    Directory start = Directory::Open(folder);
    RunProgram(console, start);
  } catch (const ProgramEnd&) {
  } catch (const Failure& failure) {
    outcome.failure = failure;
    ShowFailureStop(*outcome.screen, failure);
  }
  return outcome;
}

std::string Hex(std::string_view text) {
  std::string bytes;
  std::istringstream in{std::string(text)};
  std::string pair;
  while (in >> pair) bytes.push_back(static_cast<char>(std::stoi(pair, nullptr, 16)));
  return bytes;
}

}  // namespace kestrel::testing
