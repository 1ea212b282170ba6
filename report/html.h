// The pieces of a self-contained HTML page: escaped text, files embedded as data.
#pragma once

#include <string>
#include <utility>

// Text with &, <, >, " and ' written as character references.
std::string html_escape(const std::string& text);

// The bytes in base64 (RFC 4648, with padding).
std::string base64(const std::string& bytes);

// The file's bytes, or empty when it cannot be read.
std::string file_bytes(const std::string& path);

// An <img> of the PNG at `path`, embedded as a data URI, with `alt` as its text and the image's
// own width and height; empty when the file is no PNG.
std::string embedded_png(const std::string& path, const std::string& alt);

// The <svg> element of an SVG file, without the XML declaration, doctype and comments before
// it, to stand inline in HTML; empty when the file holds none.
std::string inline_svg(const std::string& path);

// The width and height of a PNG from its header; 0, 0 when the bytes are no PNG.
std::pair<unsigned, unsigned> png_dimensions(const std::string& bytes);

// A paragraph, a table cell and a right-aligned one of the page.
std::string paragraph(const std::string& text);
std::string cell(const std::string& text);
std::string number_cell(const std::string& text);

// A whole number with a comma between every three digits.
std::string number_text(long long n);

// The PNG embedded, or a line saying that it is missing.
std::string embedded_or_note(const std::string& path, const std::string& alt);
