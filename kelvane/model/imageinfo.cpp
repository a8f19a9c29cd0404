// The kind, pixel size and resolution of an image, read from its header only.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "kelvane/model/drawing.h"

namespace kelvane {

namespace {

// Recognises an image by its leading bytes and takes its pixel size and resolution from the header
// fields. ReadImageInfo picks one reader by signature and hands it a local TKImageInfo, which
// reaches the caller only when that reader succeeds. The readers share the byte-order helpers,
// SetSize for the range check on the size and SaneDpi for the resolution. A resolution that is
// missing or out of range does not fail the read: 96 stands in its place, while a bad size does
// fail it.
constexpr double kMetresPerInch = 0.0254;
// What a resolution is taken as when the header states none or nonsense.
constexpr double kDefaultDpi = 96;

// Does no bounds check: the caller makes sure that at + width lies within bytes. Width is at most
// 4, the bytes a uint32_t holds.
uint32_t BigEndian(std::string_view bytes, std::size_t at, int width) {
  uint32_t value = 0;
  for (int i = 0; i < width; ++i)
    value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  return value;
}

uint32_t LittleEndian16(std::string_view bytes, std::size_t at) {
  return static_cast<unsigned char>(bytes[at]) |
         (static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8);
}

// The lower bound also keeps zero out of TKImageInfo, whose DpiX and DpiY are divisors in
// TKImage::NaturalWidth and NaturalHeight.
double SaneDpi(double dpi) {
  return std::isfinite(dpi) && dpi >= 1 && dpi <= 100000 ? dpi : kDefaultDpi;
}

// Pixels per metre as dots per inch. A whole number of dots per inch that gives the same
// pixels per metre when rounded is what the image was saved with: 5669 is 144 dpi.
double DotsPerInch(uint32_t perMetre) {
  const double dpi = perMetre * kMetresPerInch;
  // 1000 per metre is 25.4 dpi; the whole number 25 would give back 984, not 1000, so 25.4 is
  // kept.
  const double whole = std::round(dpi);
  return std::round(whole / kMetresPerInch) == perMetre ? whole : dpi;
}

bool SetSize(TKImageInfo& info, uint32_t width, uint32_t height) {
  // A PNG size field has 32 bits, so it can exceed what the int32_t fields hold; both sides are
  // tested before either is stored.
  if (width == 0 || height == 0 || width > INT32_MAX || height > INT32_MAX) return false;
  info.Width = static_cast<int32_t>(width);
  info.Height = static_cast<int32_t>(height);
  return true;
}

// IHDR first, then the chunks up to the pixel data for a pHYs in pixels per metre.
bool ReadPNG(std::string_view bytes, TKImageInfo& info) {
  if (bytes.size() < 24 || bytes.substr(12, 4) != "IHDR") return false;
  if (!SetSize(info, BigEndian(bytes, 16, 4), BigEndian(bytes, 20, 4))) return false;
  // Chunks start right after the 8-byte signature. Running out of bytes from here on still
  // succeeds, as IHDR has already given the size.
  std::size_t at = 8;
  while (at + 8 <= bytes.size()) {
    const uint32_t length = BigEndian(bytes, at, 4);
    const std::string_view type = bytes.substr(at + 4, 4);
    if (type == "IDAT" || type == "IEND") break;
    // The data starts at at + 8: two 4-byte densities, then the unit byte at at + 16, where 1
    // means per metre. With another unit the densities give only a pixel ratio, so 96 stays.
    if (type == "pHYs" && length >= 9 && at + 8 + 9 <= bytes.size() && bytes[at + 16] == 1) {
      info.DpiX = SaneDpi(DotsPerInch(BigEndian(bytes, at + 8, 4)));
      info.DpiY = SaneDpi(DotsPerInch(BigEndian(bytes, at + 12, 4)));
      break;
    }
    // The 12 bytes are the length, type and checksum fields, which length does not count: an IHDR
    // of 13 at offset 8 puts the next chunk at 33.
    at += 12 + static_cast<std::size_t>(length);
  }
  return true;
}

// Markers up to the first frame header; a JFIF header before it gives the resolution.
bool ReadJPEG(std::string_view bytes, TKImageInfo& info) {
  // Skips the two-byte start-of-image marker that ReadImageInfo has already matched.
  std::size_t at = 2;
  double dpiX = kDefaultDpi;
  double dpiY = kDefaultDpi;
  while (at + 4 <= bytes.size()) {
    if (static_cast<unsigned char>(bytes[at]) != 0xFF) return false;
    const auto marker = static_cast<unsigned char>(bytes[at + 1]);
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length
      at += 2;
      continue;
    }
    const uint32_t length = BigEndian(bytes, at + 2, 2);
    // The length counts its own two bytes, so a smaller one is malformed.
    if (length < 2) return false;
    const std::size_t body = at + 4;
    if (marker == 0xE0 && length >= 14 && body + 12 <= bytes.size() &&
        bytes.substr(body, 5) == std::string_view("JFIF\0", 5)) {
      const auto units = static_cast<unsigned char>(bytes[body + 7]);
      const double x = BigEndian(bytes, body + 8, 2);
      const double y = BigEndian(bytes, body + 10, 2);
      // Units 1 is dots per inch and 2 dots per centimetre: 100 per centimetre becomes 254 dpi.
      // With 0 the two numbers are only an aspect ratio, and 96 stays.
      if (units == 1 || units == 2) {
        const double perInch = units == 1 ? 1 : 2.54;
        dpiX = SaneDpi(x * perInch);
        dpiY = SaneDpi(y * perInch);
      }
    }
    // C4, C8 and CC lie within the range of frame markers but hold Huffman tables, a reserved
    // extension and arithmetic coding conditions, not a size.
    const bool frame =
        marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      if (body + 5 > bytes.size()) return false;
      // A frame body is one byte of sample precision, then the height, then the width, hence the
      // swapped offsets.
      if (!SetSize(info, BigEndian(bytes, body + 3, 2), BigEndian(bytes, body + 1, 2)))
        return false;
      info.DpiX = dpiX;
      info.DpiY = dpiY;
      return true;
    }
    if (marker == 0xD9 || marker == 0xDA) return false;  // end or scan before any frame
    at += 2 + length;
  }
  return false;
}

bool ReadGIF(std::string_view bytes, TKImageInfo& info) {
  // The size follows the 6-byte signature; no resolution is read, so the default of 96 remains.
  if (bytes.size() < 10) return false;
  return SetSize(info, LittleEndian16(bytes, 6), LittleEndian16(bytes, 8));
}

// The value of attribute name in the start tag tag, or empty.
std::string_view AttributeValue(std::string_view tag, std::string_view name) {
  std::size_t at = 0;
  while ((at = tag.find(name, at)) != std::string_view::npos) {
    // White space must come before the name, so that "width" is not found inside "stroke-width".
    const bool starts = at > 0 && (tag[at - 1] == ' ' || tag[at - 1] == '\t' ||
                                   tag[at - 1] == '\n' || tag[at - 1] == '\r');
    std::size_t i = at + name.size();
    // The next search resumes after this match, so every continue below makes progress.
    at = i;
    if (!starts) continue;
    while (i < tag.size() && (tag[i] == ' ' || tag[i] == '\t' || tag[i] == '\n' || tag[i] == '\r'))
      ++i;
    if (i >= tag.size() || tag[i] != '=') continue;
    ++i;
    while (i < tag.size() && (tag[i] == ' ' || tag[i] == '\t' || tag[i] == '\n' || tag[i] == '\r'))
      ++i;
    if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\'')) continue;
    const std::size_t end = tag.find(tag[i], i + 1);
    if (end == std::string_view::npos) return {};
    return tag.substr(i + 1, end - i - 1);
  }
  return {};
}

// An SVG length in CSS pixels (96 per inch); 0 for none, a percentage or nonsense.
double CssPixels(std::string_view text) {
  // strtod needs a terminated string, which a view into the tag is not.
  const std::string value(text);
  char* end = nullptr;
  const double number = std::strtod(value.c_str(), &end);
  if (end == value.c_str() || !std::isfinite(number) || number <= 0) return 0;
  const std::string_view unit = std::string_view(end);
  if (unit.empty() || unit == "px") return number;
  if (unit == "pt") return number * 96 / 72;
  if (unit == "pc") return number * 16;
  if (unit == "in") return number * 96;
  if (unit == "cm") return number * 96 / 2.54;
  if (unit == "mm") return number * 96 / 25.4;
  // Relative units such as "em" and "%" end here too, and the caller then turns to the view box.
  return 0;
}

// The root svg element's width and height, else its view box's.
bool ReadSVG(std::string_view bytes, TKImageInfo& info) {
  const std::size_t start = bytes.find("<svg");
  if (start == std::string_view::npos || start > 4096) return false;
  const std::size_t close = bytes.find('>', start);
  if (close == std::string_view::npos) return false;
  const std::string_view tag = bytes.substr(start, close - start);
  double width = CssPixels(AttributeValue(tag, "width"));
  double height = CssPixels(AttributeValue(tag, "height"));
  if (width == 0 || height == 0) {
    const std::string box(AttributeValue(tag, "viewBox"));
    double x = 0, y = 0, w = 0, h = 0;
    char* at = const_cast<char*>(box.c_str());
    char* next = nullptr;
    double* fields[] = {&x, &y, &w, &h};
    for (double* field : fields) {
      while (*at == ' ' || *at == ',')
        ++at;
      *field = std::strtod(at, &next);
      // A missing viewBox gives an empty string and fails here on the first number.
      if (next == at) return false;
      at = next;
    }
    if (!(w > 0) || !(h > 0)) return false;
    // A single known side is kept and the other follows the view box's proportions: width 50 with
    // a box of 200 by 100 gives height 25.
    if (width == 0 && height == 0) {
      width = w;
      height = h;
    } else if (width == 0) {
      width = height * w / h;
    } else {
      height = width * h / w;
    }
  }
  // Tested while still double, because converting a value too large for uint32_t is undefined. A
  // size below one pixel is then raised to 1, so SetSize does not refuse it as 0.
  if (width > INT32_MAX || height > INT32_MAX) return false;
  const auto pixels = [](double v) { return static_cast<uint32_t>(std::max(1.0, std::round(v))); };
  return SetSize(info, pixels(width), pixels(height));
}

// Only a first guess: any XML or HTML doctype passes, and ReadSVG then refuses text without an svg
// tag near its start.
bool LooksLikeSVG(std::string_view bytes) {
  std::size_t at = 0;
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") at = 3;
  while (at < bytes.size() &&
         (bytes[at] == ' ' || bytes[at] == '\t' || bytes[at] == '\n' || bytes[at] == '\r'))
    ++at;
  return bytes.substr(at, 5) == "<?xml" || bytes.substr(at, 4) == "<svg" ||
         bytes.substr(at, 4) == "<!--" || bytes.substr(at, 9) == "<!DOCTYPE";
}

}  // namespace

bool ReadImageInfo(std::string_view bytes, TKImageInfo& info) {
  TKImageInfo read;
  bool ok = false;
  if (bytes.substr(0, 8) == "\x89PNG\r\n\x1A\n") {
    read.Format = KIPNG;
    ok = ReadPNG(bytes, read);
  } else if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xFF\xD8\xFF") {
    read.Format = KIJPEG;
    ok = ReadJPEG(bytes, read);
  } else if (bytes.substr(0, 6) == "GIF87a" || bytes.substr(0, 6) == "GIF89a") {
    read.Format = KIGIF;
    ok = ReadGIF(bytes, read);
  } else if (LooksLikeSVG(bytes)) {
    read.Format = KISVG;
    ok = ReadSVG(bytes, read);
  }
  if (ok) info = read;
  return ok;
}

}  // namespace kelvane
