/*
 * Builds the HTML fragments of a page that carries its images inside itself. A PNG goes from its
 * bytes through the signature check, the header's dimensions and base64 into one img tag, while an
 * SVG is cut out of its file's text and stands inline. The image's alt text is escaped here, but
 * paragraph and the cell helpers wrap what they get unchanged, so their callers escape first. An
 * image that cannot be used comes back as an empty string, which embedded_or_note turns into a
 * visible note.
 */
#include "report/html.h"

#include <fstream>
#include <iterator>
#include <string>

std::string html_escape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string base64(const std::string& bytes) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Four digits for every started group of three bytes: 4 bytes reserve (4 + 2) / 3 * 4 = 8.
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  // Adding to i, not subtracting from the unsigned size, keeps inputs of under two bytes from
  // wrapping round.
  for (; i + 2 < bytes.size(); i += 3) {
    // Without the casts a byte from 0x80 up could be sign-extended over its neighbours' bits.
    const unsigned v = static_cast<unsigned char>(bytes[i]) << 16 |
                       static_cast<unsigned char>(bytes[i + 1]) << 8 |
                       static_cast<unsigned char>(bytes[i + 2]);
    out += kDigits[v >> 18 & 63];
    out += kDigits[v >> 12 & 63];
    out += kDigits[v >> 6 & 63];
    out += kDigits[v & 63];
  }
  if (i < bytes.size()) {
    // One byte left gives two digits and "==", two bytes give three digits and "=".
    const bool two = i + 1 < bytes.size();
    const unsigned v = static_cast<unsigned char>(bytes[i]) << 16 |
                       (two ? static_cast<unsigned char>(bytes[i + 1]) << 8 : 0);
    out += kDigits[v >> 18 & 63];
    out += kDigits[v >> 12 & 63];
    out += two ? kDigits[v >> 6 & 63] : '=';
    out += '=';
  }
  return out;
}

std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string embedded_png(const std::string& path, const std::string& alt) {
  const std::string bytes = file_bytes(path);
  // compare stops at the end of the data, so an empty or short file simply differs.
  if (bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return "";
  const auto [width, height] = png_dimensions(bytes);
  const std::string size = width == 0 ? ""
                                      : " width=\"" + std::to_string(width) + "\" height=\"" +
                                            std::to_string(height) + "\"";
  return "<img src=\"data:image/png;base64," + base64(bytes) + "\" alt=\"" + html_escape(alt) +
         "\"" + size + ">";
}

std::string inline_svg(const std::string& path) {
  const std::string text = file_bytes(path);
  const std::size_t start = text.find("<svg");
  // The last closing tag, so that nested svg elements stay whole.
  const std::size_t end = text.rfind("</svg>");
  if (start == std::string::npos || end == std::string::npos || end < start) return "";
  return text.substr(start, end + 6 - start);
}

std::pair<unsigned, unsigned> png_dimensions(const std::string& bytes) {
  // The signature, then the IHDR chunk: its length, its type, the width and the height.
  if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 ||
      bytes.compare(12, 4, "IHDR") != 0)
    return {0, 0};
  const auto big_endian = [&](std::size_t at) {
    unsigned value = 0;
    for (std::size_t k = 0; k < 4; ++k)
      value = value << 8 | static_cast<unsigned char>(bytes[at + k]);
    return value;
  };
  // The width starts after 8 + 4 + 4 bytes, and the height ends at byte 24, the least size
  // accepted above.
  return {big_endian(16), big_endian(20)};
}

std::string paragraph(const std::string& text) { return "<p>" + text + "</p>"; }

std::string cell(const std::string& text) { return "<td>" + text + "</td>"; }

std::string number_cell(const std::string& text) {
  return "<td class=\"number\">" + text + "</td>";
}

std::string number_text(long long n) {
  std::string digits = std::to_string(n < 0 ? -n : n), out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes where the digits still to come are a multiple of three: 1234567 gets one at i =
    // 1 and i = 4, giving 1,234,567.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return (n < 0 ? "-" : "") + out;
}

std::string embedded_or_note(const std::string& path, const std::string& alt) {
  const std::string image = embedded_png(path, alt);
  if (!image.empty()) return image;
  return paragraph("<span class=\"missing\"><code>" + html_escape(path) +
                   "</code> is missing.</span>");
}
