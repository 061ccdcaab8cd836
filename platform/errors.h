// The program's error numbers. Every failure of the operating system that
// reaches the program becomes one of these; the callers test the numbers.
#pragma once

#include <string>

namespace korva {

namespace err {
constexpr int IllegalFunction = 5;
constexpr int OutOfMemory = 7;
constexpr int ArrayTooBig = 9;
constexpr int DeviceTimeout = 24;
constexpr int DeviceFault = 25;
constexpr int OutOfPaper = 27;
constexpr int BadFileNameOrNumber = 52;
constexpr int FileNotFound = 53;
constexpr int BadFileMode = 54;
constexpr int FileAlreadyOpen = 55;
constexpr int DeviceIo = 57;
constexpr int FileAlreadyExists = 58;
constexpr int DiskFull = 61;
constexpr int InputPastEnd = 62;
constexpr int BadRecordNumber = 63;
constexpr int BadFileName = 64;
constexpr int TooManyFiles = 67;
constexpr int DeviceUnavailable = 68;
constexpr int PermissionDenied = 70;
constexpr int DiskNotReady = 71;
constexpr int DiskMedia = 72;
constexpr int PathFileAccess = 75;
constexpr int PathNotFound = 76;
constexpr int NotDirectoryFile = 999;
}  // namespace err

// Maps an errno value to the program's error number.
int ErrorFromErrno(int errnoValue);

// The same for a folder that could not be opened: one that is not there is a
// path not found, not a file.
int FolderErrorFromErrno(int errnoValue);

// The description of an error number, for the fatal-error report.
std::string ErrorDescription(int number);

}  // namespace korva
