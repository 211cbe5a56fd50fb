// Output files written whole or not at all.
#pragma once

#include <string>
#include <vector>

namespace qexhost {

struct FileContents {
  std::string path;
  std::string bytes;
};

// Writes every file or none: each to a temporary file in its target's
// directory (".NAME.XXXXXX"), forced to the disk and closed, and only when
// all are written renames each over its target. On a failure the temporary
// files are removed and false is returned with the reason (the file and the
// system's words). Should a rename fail after others went through, the
// files renamed before it are removed too, so that none of the new files
// remains (what they replaced is gone then); a target that is a directory,
// the likely cause, is refused before anything is written.
bool write_files(const std::vector<FileContents>& files, std::string* error);

}  // namespace qexhost
