#include "support/loader_lines.h"

#include "syntax/basic_tokens.h"

namespace kestrel::testing {

BasicLine ScreenAndCodeLoader(int clear, const std::optional<MicrodriveNames>& microdrive,
                              std::optional<int> start) {
  const auto load = [&](BasicLine& line, const std::string& name) {
    line.Keyword(token::kLoad);
    microdrive ? line.Microdrive(1, name) : line.Text("\"\"");
  };
  BasicLine line(10);
  line.Keyword(token::kClear).Number(clear).Text(":");
  load(line, microdrive ? microdrive->screen : "");
  line.Keyword(token::kScreenString).Text(":");
  load(line, microdrive ? microdrive->code : "");
  line.Keyword(token::kCode);
  // RANDOMIZE USR start runs the loaded code at that address, and it is added only when start is
  // given.
  if (start) line.Text(":").Keyword(token::kRandomize).Keyword(token::kUsr).Number(*start);
  return line;
}

}  // namespace kestrel::testing
