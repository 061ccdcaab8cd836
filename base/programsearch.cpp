/*
 * Turns PATH into an ordered list of prefixes and tests whether a file can be opened.
 */
#include "base/programsearch.h"

#include "base/token.h"
#include "platform/files.h"

namespace korva {

int BuildSearchList(Platform& os, SearchList& list) {
  list = SearchList{};
  list.entries[0] = "";
  list.count = 1;
  const std::string path = os.GetEnv("PATH").value_or("");
  if (path.empty()) return list.count;
  TokenScan scan;
  std::string token = NextToken(scan, path, ":");
  while (!token.empty() && list.count < kMaxSearchList) {
    // The slash lets callers append a file name directly: "/usr/bin" becomes "/usr/bin/", while
    // "/" stays as it is.
    if (token.back() != '/') token += '/';
    list.entries[list.count++] = token;
    token = NextToken(scan, "", ":");
  }
  return list.count;
}

bool FileExists(Platform& os, const std::string& name) {
  return CanOpenForReading(os, name);
}

}  // namespace korva
