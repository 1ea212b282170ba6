/*
 * Turns text and files into pieces of HTML that need no other file. Text is escaped character by
 * character; a PNG is read whole, checked by its signature and put into an img as base64; an SVG
 * is cut down to its element. A file that cannot be read passes on as empty bytes and ends as an
 * empty result, which callers can test for.
 */
#include "report/html.h"

#include <fstream>
#include <iterator>
#include <string>

std::string html_escape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  // An & is escaped even when it begins a reference, so "&amp;" becomes "&amp;amp;" and text must
  // pass through here once only.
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
  // Each started group of 3 bytes takes 4 digits: 4 bytes give (4 + 2) / 3 * 4 = 8.
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  // Written as i + 2 < size because size - 2 would wrap round for fewer than 2 bytes.
  for (; i + 2 < bytes.size(); i += 3) {
    // The cast keeps a byte above 0x7f from being sign-extended over the others. "foo" is
    // 0x666f6f, whose four groups of 6 bits are 25, 38, 61 and 47, that is "Zm9v".
    const unsigned v = static_cast<unsigned char>(bytes[i]) << 16 |
                       static_cast<unsigned char>(bytes[i + 1]) << 8 |
                       static_cast<unsigned char>(bytes[i + 2]);
    out += kDigits[v >> 18 & 63];
    out += kDigits[v >> 12 & 63];
    out += kDigits[v >> 6 & 63];
    out += kDigits[v & 63];
  }
  if (i < bytes.size()) {
    // One byte left gives two digits and "==", as "f" gives "Zg=="; two bytes give three digits
    // and one "=".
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
  if (bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return "";
  return "<img src=\"data:image/png;base64," + base64(bytes) + "\" alt=\"" + html_escape(alt) +
         "\">";
}

std::string inline_svg(const std::string& path) {
  const std::string text = file_bytes(path);
  const std::size_t start = text.find("<svg");
  // The last closing tag is taken, so svg elements nested inside stay whole; the 6 added below is
  // the length of "</svg>".
  const std::size_t end = text.rfind("</svg>");
  if (start == std::string::npos || end == std::string::npos || end < start) return "";
  return text.substr(start, end + 6 - start);
}
