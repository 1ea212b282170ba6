// The pieces of a self-contained HTML page: escaped text, files embedded as data.
#pragma once

#include <string>

// Text with &, <, >, " and ' written as character references.
std::string html_escape(const std::string& text);

// The bytes in base64 (RFC 4648, with padding).
std::string base64(const std::string& bytes);

// The file's bytes, or empty when it cannot be read.
std::string file_bytes(const std::string& path);

// An <img> of the PNG at `path`, embedded as a data URI, with `alt` as its text; empty when the
// file is no PNG.
std::string embedded_png(const std::string& path, const std::string& alt);

// The <svg> element of an SVG file, without the XML declaration, doctype and comments before
// it, to stand inline in HTML; empty when the file holds none.
std::string inline_svg(const std::string& path);
