/*
 * Looks only at the first 8 and the last 12 bytes, so nothing between them is checked.
 */
#include "runner/png_file.h"

#include <fstream>

bool is_whole_png(const std::string& path) {
  static const std::string kSignature = "\x89PNG\r\n\x1a\n";
  // An IEND chunk: length 0, its type and its CRC.
  static const std::string kEnd("\0\0\0\0IEND\xae\x42\x60\x82", 12);
  std::ifstream in(path, std::ios::binary);
  std::string head(kSignature.size(), '\0');
  // A missing file or one shorter than the signature fails this read and is not whole.
  if (!in.read(&head[0], static_cast<std::streamsize>(head.size())) || head != kSignature)
    return false;
  std::string tail(kEnd.size(), '\0');
  in.seekg(-static_cast<std::streamoff>(kEnd.size()), std::ios::end);
  return in.read(&tail[0], static_cast<std::streamsize>(tail.size())) && tail == kEnd;
}
