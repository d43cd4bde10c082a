#include "support/emulated_spectrum.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>

#include "support/fuse_tools.h"
#include "support/test_support.h"

extern char** environ;

namespace kestrel::testing {
namespace {

constexpr int kRamStart = 16384;
constexpr int kRamSize = 49152;

// The processor is parked at the end of a run on a JR to itself written into
// the printer buffer, with interrupts off, while the debugger prints the RAM;
// the two bytes it covers are printed first and put back.
constexpr int kParking = 23296;

// The ROM's key input routine, which the line editor calls over and over while
// it waits, and which takes a key when bit 5 of FLAGS says one has come.
constexpr int kKeyInput = 0x10A8;
constexpr int kLastK = 23560;
constexpr int kFlags = 23611;

// The character set: 96 characters of 8 bytes from the ROM's 0x3D00.
constexpr int kFontOffset = 0x3D00;

// What the debugger prints before the RAM, to say how the run ended, and
// after it.
constexpr int kEndedWaiting = 7340001;
constexpr int kEndedAtAddress = 7340002;
constexpr int kEndedAtLimit = 7340003;
constexpr int kDumped = 7340099;

constexpr int kChunk = 256;  // bytes printed each time the parked processor loops

// A run that hangs is killed after this: a safety net, far beyond the time
// any frame limit takes.
constexpr unsigned kEmulatorTimeLimitSeconds = 240;

bool IsFile(const std::string& path) {
  struct stat status;
  return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

std::string ReadFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "";
  std::string bytes = ReadAll(fd);
  ::close(fd);
  return bytes;
}

// The commands that end a run: note the frame count and the two bytes the
// parking loop covers, park the processor and start printing the RAM.
std::string EndCommands(int marker) {
  std::ostringstream out;
  out << "print " << marker << "\n"
      << "print spectrum:frames\n"
      << "print [" << kParking << "]\n"
      << "print [" << kParking + 1 << "]\n"
      << "set " << kParking << " 0x18\n"
      << "set " << kParking + 1 << " 0xfe\n"
      << "set z80:iff1 0\nset z80:iff2 0\n"
      << "set z80:pc " << kParking << "\n"
      << "set $stop 1\ncontinue\n";
  return out.str();
}

// The debugger's script for a run. Its variables are $key (the keys typed so
// far), $stop (1 once the run has ended) and $ptr (the next byte to print):
// names that cannot be read as hexadecimal numbers, which $ also starts.
std::string DebuggerScript(const SpectrumSetup& setup) {
  std::string keys = setup.line;
  keys.push_back('\r');
  const std::string key_input = "ROM:0:" + std::to_string(kKeyInput);
  const std::string no_key = "([" + std::to_string(kFlags) + "]&32)==0";

  std::ostringstream out;
  out << "set $key 0\nset $stop 0\nset $ptr " << kRamStart << "\n";
  int id = 0;
  const auto breakpoint = [&](const std::string& where, const std::string& condition,
                              const std::string& commands) {
    out << "break " << where << " if " << condition << "\ncommands " << ++id << "\n"
        << commands << "end\n";
  };
  for (size_t i = 0; i < keys.size(); ++i) {
    std::ostringstream type;
    type << "set " << kLastK << " " << static_cast<int>(static_cast<uint8_t>(keys[i])) << "\n"
         << "set " << kFlags << " [" << kFlags << "]|32\n"
         << "set $key " << i + 1 << "\ncontinue\n";
    breakpoint(key_input, "$key==" + std::to_string(i) + " && " + no_key, type.str());
  }
  const std::string typed = "$key==" + std::to_string(keys.size()) + " && $stop==0";
  breakpoint(key_input, typed + " && " + no_key, EndCommands(kEndedWaiting));
  if (setup.stop_address >= kRamStart && setup.stop_address < 65536) {
    breakpoint(std::to_string(setup.stop_address), typed, EndCommands(kEndedAtAddress));
  }
  breakpoint("time 0", "$stop==0 && spectrum:frames>=" + std::to_string(setup.frame_limit),
             EndCommands(kEndedAtLimit));

  std::ostringstream dump;
  for (int i = 0; i < kChunk; ++i) dump << "print [$ptr+" << i << "]\n";
  dump << "set $ptr $ptr+" << kChunk << "\ncontinue\n";
  breakpoint(std::to_string(kParking), "$stop==1 && $ptr<65536", dump.str());
  breakpoint(std::to_string(kParking), "$stop==1 && $ptr>=65536",
             "print " + std::to_string(kDumped) + "\nexit 0\n");
  // A newline after the last command is a syntax error to the debugger.
  std::string script = out.str();
  script.pop_back();
  return script;
}

// Runs the emulator with `arguments` in `scratch`, which is also its HOME,
// and gives back what it printed; an error when it did not exit with 0.
std::string RunEmulator(const std::string& program, const std::vector<std::string>& arguments,
                        const TempDir& scratch, std::string& output) {
  // The emulator's settings are neither read from nor written to the user's
  // home, and it finds no display or sound device to open.
  std::vector<std::string> environment = {"HOME=" + scratch.path(),
                                          "XDG_CONFIG_HOME=" + scratch.path(),
                                          "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"};
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    const std::string_view name = text.substr(0, text.find('='));
    if (name != "HOME" && name != "XDG_CONFIG_HOME" && name != "SDL_VIDEODRIVER" &&
        name != "SDL_AUDIODRIVER" && name != "DISPLAY" && name != "WAYLAND_DISPLAY") {
      environment.emplace_back(text);
    }
  }
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::vector<std::string> args = arguments;
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (std::string& argument : args) argv.push_back(argument.data());
  argv.push_back(nullptr);

  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return "pipe failed: " + std::string(std::strerror(errno));
  const std::string errors_path = scratch.PathOf("emulator-errors");
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int in = ::open("/dev/null", O_RDONLY);
    const int err = ::open(errors_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || err < 0 || ::dup2(in, 0) < 0 || ::dup2(out[1], 1) < 0 || ::dup2(err, 2) < 0 ||
        ::chdir(scratch.path().c_str()) != 0) {
      ::_exit(126);
    }
    ::execve(program.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(out[1]);
  if (pid < 0) {
    ::close(out[0]);
    return "fork failed: " + std::string(std::strerror(errno));
  }
  // The output is read as it comes. A debugger that refuses a command waits
  // for one from its window, which is not there: the emulator is stopped
  // then, and in any case at the time limit.
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(kEmulatorTimeLimitSeconds);
  std::string stopped;
  char buffer[65536];
  while (true) {
    pollfd ready{.fd = out[0], .events = POLLIN, .revents = 0};
    const int polled = ::poll(&ready, 1, 500);
    if (polled > 0) {
      const ssize_t got = ::read(out[0], buffer, sizeof buffer);
      if (got == 0) break;
      if (got > 0) output.append(buffer, static_cast<size_t>(got));
      continue;
    }
    if (polled < 0 && errno != EINTR) break;
    if (ReadFile(errors_path).find("Invalid debugger command") != std::string::npos) {
      stopped = "the debugger refused its script";
    } else if (std::chrono::steady_clock::now() > deadline) {
      stopped = "it ran for longer than " + std::to_string(kEmulatorTimeLimitSeconds) + " s";
    }
    if (!stopped.empty()) {
      ::kill(pid, SIGKILL);
      break;
    }
  }
  ::close(out[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!stopped.empty()) return program + " was stopped: " + stopped + ": " + ReadFile(errors_path);
  if (WIFSIGNALED(status)) {
    return program + " was killed by signal " + std::to_string(WTERMSIG(status)) + ": " +
           ReadFile(errors_path);
  }
  if (WEXITSTATUS(status) != 0) {
    return program + " ended with status " + std::to_string(WEXITSTATUS(status)) + ": " +
           ReadFile(errors_path);
  }
  return "";
}

// The numbers the debugger printed (in hexadecimal, "0x1f"), one a line;
// other lines (the emulator's greeting) give -1.
std::vector<long> PrintedNumbers(const std::string& output) {
  std::vector<long> numbers;
  std::istringstream in(output);
  std::string line;
  while (std::getline(in, line)) {
    char* end = nullptr;
    const long value = std::strtol(line.c_str(), &end, 0);
    numbers.push_back(end != line.c_str() && *end == '\0' ? value : -1);
  }
  return numbers;
}

std::vector<std::string> ScreenRows(const std::string& ram, const std::string& rom) {
  std::map<std::string, char> characters;
  for (int c = 32; c < 128; ++c) {
    const std::string shape = rom.substr(static_cast<size_t>(kFontOffset + 8 * (c - 32)), 8);
    characters.emplace(shape, static_cast<char>(c));
  }
  std::vector<std::string> rows;
  for (int row = 0; row < 24; ++row) {
    std::string text;
    for (int column = 0; column < 32; ++column) {
      std::string shape, inverse;
      for (int line = 0; line < 8; ++line) {
        // The screen's thirds, then pixel lines, then character rows.
        const int address = ((row / 8) << 11) | (line << 8) | ((row % 8) << 5) | column;
        const char byte = ram[static_cast<size_t>(address)];
        shape.push_back(byte);
        inverse.push_back(static_cast<char>(~byte));
      }
      auto found = characters.find(shape);
      if (found == characters.end()) found = characters.find(inverse);
      text.push_back(found != characters.end() ? found->second : '?');
    }
    text.erase(text.find_last_not_of(' ') + 1);
    rows.push_back(text);
  }
  return rows;
}

}  // namespace

std::string SpectrumRomFolder() {
  const char* folder = std::getenv("KESTREL_SPECTRUM_ROMS");
  if (folder != nullptr && *folder != '\0') return folder;
  return std::string(KESTREL_SOURCE_DIR) + "/../shared/roms";
}

std::string SpectrumMissing() {
  if (FindOnPath("fuse-sdl").empty()) {
    return "fuse-sdl was not found on PATH: " + std::string(kSpectrumHint);
  }
  for (const char* rom : {"48.rom", "if1-2.rom"}) {
    const std::string path = SpectrumRomFolder() + "/" + rom;
    if (!IsFile(path)) return "no ROM " + path + ": " + std::string(kSpectrumHint);
  }
  return "";
}

uint8_t SpectrumRun::Peek(int address) const {
  return static_cast<uint8_t>(ram.at(static_cast<size_t>(address - kRamStart)));
}

int SpectrumRun::Word(int address) const { return Peek(address) | Peek(address + 1) << 8; }

std::string SpectrumRun::Memory(int address, int length) const {
  return ram.substr(static_cast<size_t>(address - kRamStart), static_cast<size_t>(length));
}

std::string SpectrumRun::Report() const {
  for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
    if (!row->empty()) return *row;
  }
  return "";
}

std::string SpectrumRun::Describe() const {
  static const char* const kEnds[] = {"did not run", "waiting for a key", "at the stop address",
                                      "at the frame limit"};
  std::string text = "emulated Spectrum: " + std::string(kEnds[static_cast<int>(end)]);
  if (!ok()) return text + ": " + error;
  text += " after " + std::to_string(frames) + " frames; the screen:\n";
  for (const std::string& row : rows) text += "|" + row + "\n";
  return text;
}

SpectrumRun RunSpectrum(const SpectrumSetup& setup) {
  SpectrumRun run;
  if (run.error = SpectrumMissing(); !run.error.empty()) return run;
  const std::string roms = SpectrumRomFolder();
  TempDir scratch;
  std::vector<std::string> arguments = {
      "--machine", "48", "--rom-48", roms + "/48.rom", "--interface1", "--rom-interface-1",
      roms + "/if1-2.rom", "--no-sound", "--no-autosave-settings", "--no-confirm-actions",
      // As fast as the host goes: far above what it can reach.
      "--speed", "100000", "--no-auto-load", "--traps", "--fastload"};
  if (!setup.cartridge.empty()) {
    // The emulator writes to the cartridge it is given.
    scratch.Write("drive1.mdr", setup.cartridge);
    arguments.insert(arguments.end(), {"--microdrive-file", scratch.PathOf("drive1.mdr")});
  }
  if (!setup.tape.empty()) {
    scratch.Write("player.tap", setup.tape);
    arguments.insert(arguments.end(), {"--tape", scratch.PathOf("player.tap")});
  }
  arguments.insert(arguments.end(), {"--debugger-command", DebuggerScript(setup)});

  std::string output;
  run.error = RunEmulator(FindOnPath("fuse-sdl"), arguments, scratch, output);
  if (!run.ok()) return run;

  const std::vector<long> numbers = PrintedNumbers(output);
  size_t at = 0;
  while (at < numbers.size() && numbers[at] != kEndedWaiting && numbers[at] != kEndedAtAddress &&
         numbers[at] != kEndedAtLimit) {
    ++at;
  }
  const size_t needed = 4 + kRamSize + 1;
  if (numbers.size() < at + needed || numbers[at + needed - 1] != kDumped) {
    run.error = "the emulator's debugger did not print the RAM: " + output.substr(0, 2000);
    return run;
  }
  run.end = numbers[at] == kEndedWaiting     ? SpectrumEnd::kWaitingForKey
            : numbers[at] == kEndedAtAddress ? SpectrumEnd::kReachedAddress
                                             : SpectrumEnd::kFrameLimit;
  run.frames = static_cast<int>(numbers[at + 1]);
  for (size_t i = 0; i < kRamSize; ++i) {
    run.ram.push_back(static_cast<char>(numbers[at + 4 + i]));
  }
  run.ram[kParking - kRamStart] = static_cast<char>(numbers[at + 2]);
  run.ram[kParking + 1 - kRamStart] = static_cast<char>(numbers[at + 3]);
  run.rows = ScreenRows(run.ram, ReadFile(roms + "/48.rom"));
  return run;
}

}  // namespace kestrel::testing
