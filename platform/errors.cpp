#include "platform/errors.h"

#include <cerrno>

namespace korva {

int ErrorFromErrno(int e) {
  switch (e) {
    case 0:
      return 0;
    case ENOENT:
      return err::FileNotFound;
    case ENOTDIR:
      return err::PathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
      return err::PermissionDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return err::DiskFull;
    case ENAMETOOLONG:
    case EINVAL:
    case EILSEQ:
      return err::BadFileName;
    case EISDIR:
      return err::PathFileAccess;
    case EIO:
    case EPIPE:
    case ENXIO:
      return err::DeviceIo;
    case ENODEV:
    case ENOMEDIUM:
    case ESTALE:
      return err::DiskNotReady;
    case ENOMEM:
      return err::OutOfMemory;
    case ETIMEDOUT:
      return err::DeviceTimeout;
    case EBUSY:
    case EWOULDBLOCK:
      return err::DeviceUnavailable;
    default:
      return err::PathFileAccess;
  }
}

namespace {

struct ErrorText {
  int number;
  const char* text;
};

constexpr ErrorText kErrorTexts[] = {
    {5, "Illegal function call"},
    {7, "Out of memory"},
    {9, "Subscript out of range"},
    {24, "Device timeout"},
    {25, "Device fault"},
    {27, "Out of paper"},
    {52, "Bad file name or number"},
    {53, "File not found"},
    {54, "Bad file mode"},
    {55, "File already open"},
    {57, "Device I/O error"},
    {58, "File already exists"},
    {61, "Disk full"},
    {62, "Input past end of file"},
    {63, "Bad record number"},
    {64, "Bad file name"},
    {67, "Too many files"},
    {68, "Device unavailable"},
    {70, "Permission denied"},
    {71, "Disk not ready"},
    {72, "Disk-media error"},
    {75, "Path/File access error"},
    {76, "Path not found"},
    {999, "Not a valid directory file"},
};

}  // namespace

std::string ErrorDescription(int number) {
  for (const ErrorText& e : kErrorTexts) {
    if (e.number == number) return e.text;
  }
  return "Unprintable error";
}

}  // namespace korva
