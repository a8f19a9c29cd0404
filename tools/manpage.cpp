// Writes the manual page of kelvane-convert, made from its --help text, at build time.
// Usage: kelvane-convert-manpage OUTPUT.1 VERSION
#include <algorithm>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

#include "tools/options.h"

namespace {

// A line that names a part of the help ("Options:", "Exit status:").
bool IsHeading(std::string_view line) {
  if (line.size() < 2 || !line.ends_with(':') || line[0] < 'A' || line[0] > 'Z') return false;
  for (const char c : line.substr(0, line.size() - 1))
    if (!(c == ' ' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
  return true;
}

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// line as roff text: backslashes and minus signs escaped, no request at its start.
std::string Roff(std::string_view line) {
  std::string out;
  if (line.starts_with('.') || line.starts_with('\'')) out += "\\&";
  for (const char c : line) {
    if (c == '\\')
      out += "\\e";
    else if (c == '-')
      out += "\\-";
    else
      out += c;
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: kelvane-convert-manpage OUTPUT.1 VERSION\n";
    return 64;
  }
  std::string_view help = kelvane::convert::HelpText();
  constexpr std::string_view kUsage = "Usage: kelvane-convert ";
  const std::size_t firstEnd = help.find('\n');
  const std::string_view usage = help.substr(0, firstEnd);
  help.remove_prefix(firstEnd + 1);

  std::ofstream out(argv[1], std::ios::binary);
  out << ".TH KELVANE\\-CONVERT 1 \"\" \"kelvane " << argv[2] << "\" \"User Commands\"\n"
      << ".SH NAME\nkelvane\\-convert \\- CSV files to one SpreadsheetML, ODS or .xlsx workbook\n"
      << ".SH SYNOPSIS\n.B kelvane\\-convert\n"
      << Roff(usage.starts_with(kUsage) ? usage.substr(kUsage.size()) : usage) << "\n"
      << ".SH DESCRIPTION\n.nf\n";
  // The help keeps its layout: each part as preformatted text under its own heading.
  while (!help.empty()) {
    std::size_t end = help.find('\n');
    if (end == std::string_view::npos) end = help.size();
    const std::string_view line = help.substr(0, end);
    help.remove_prefix(std::min(end + 1, help.size()));
    if (IsHeading(line))
      out << ".fi\n.SH \"" << Upper(line.substr(0, line.size() - 1)) << "\"\n.nf\n";
    else
      out << Roff(line) << "\n";
  }
  out << ".fi\n"
      << ".SH \"SEE ALSO\"\n"
      << ".BR libreoffice (1),\n.BR ssconvert (1);\n"
      << "the library's README and API reference (kelvane/kelvane.h).\n";
  out.close();
  if (!out) {
    std::cerr << "kelvane-convert-manpage: cannot write " << argv[1] << "\n";
    return 1;
  }
  return 0;
}
