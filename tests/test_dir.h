// A scratch directory for tests that touch real files, removed afterwards.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace korva::testing {

class TempDir {
 public:
  TempDir() {
    std::string templ = (std::filesystem::temp_directory_path() / "korva-test-XXXXXX").string();
    // mkdtemp fills in the X's inside the buffer it is given and returns that same buffer, so
    // path_ takes its own copy before templ is gone.
    path_ = mkdtemp(templ.data());
  }
  ~TempDir() {
    std::error_code ec;
    // The overload with an error code does not throw on a failed removal, as a throw from a
    // destructor would end the program.
    std::filesystem::remove_all(path_, ec);
  }
  // Two copies would hold one path, and the first destroyed would delete the other's files.
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  void Write(const std::string& name, const std::string& bytes) const {
    // A name such as "a/b.txt" needs its directory first, as ofstream creates none.
    std::filesystem::create_directories(std::filesystem::path(*this / name).parent_path());
    std::ofstream(*this / name, std::ios::binary | std::ios::trunc) << bytes;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(*this / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  std::string path_;
};

}  // namespace korva::testing
