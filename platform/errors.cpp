/*
 * Translates operating system failures into the program's own error numbers, and those numbers
 * into text. Both steps search a small constant table from the top and fall back to a general
 * answer when nothing matches, so neither can fail. Callers normally pass errno through the first
 * step, test or hand on the number, and need the text only for a report.
 */
#include "platform/errors.h"

#include <cerrno>

namespace korva {

namespace {

struct ErrnoNumber {
  int errnoValue;
  int number;
};

// What each failure of the system means to the program; any other is a path or
// file access error.
constexpr ErrnoNumber kErrnoNumbers[] = {
    {0, 0},
    {ENOENT, err::FileNotFound},
    {ENOTDIR, err::PathNotFound},
    {EACCES, err::PermissionDenied},
    {EPERM, err::PermissionDenied},
    {EROFS, err::PermissionDenied},
    {ETXTBSY, err::PermissionDenied},
    {ENOSPC, err::DiskFull},
    {EDQUOT, err::DiskFull},
    {EFBIG, err::DiskFull},
    {ENAMETOOLONG, err::BadFileName},
    {EINVAL, err::BadFileName},
    {EILSEQ, err::BadFileName},
    {EISDIR, err::PathFileAccess},
    {EIO, err::DeviceIo},
    {EPIPE, err::DeviceIo},
    {ENXIO, err::DeviceIo},
    {ENODEV, err::DiskNotReady},
    {ENOMEDIUM, err::DiskNotReady},
    {ESTALE, err::DiskNotReady},
    {ENOMEM, err::OutOfMemory},
    {ETIMEDOUT, err::DeviceTimeout},
    {EBUSY, err::DeviceUnavailable},
    {EWOULDBLOCK, err::DeviceUnavailable},
};

struct ErrorText {
  int number;
  const char* text;
};

// Holds more numbers than the errno table yields: OutOfPaper or InputPastEnd, for instance, have a
// text here but no errno row.
constexpr ErrorText kErrorTexts[] = {
    {err::IllegalFunction, "Illegal function call"},
    {err::OutOfMemory, "Out of memory"},
    {err::ArrayTooBig, "Subscript out of range"},
    {err::DeviceTimeout, "Device timeout"},
    {err::DeviceFault, "Device fault"},
    {err::OutOfPaper, "Out of paper"},
    {err::BadFileNameOrNumber, "Bad file name or number"},
    {err::FileNotFound, "File not found"},
    {err::BadFileMode, "Bad file mode"},
    {err::FileAlreadyOpen, "File already open"},
    {err::DeviceIo, "Device I/O error"},
    {err::FileAlreadyExists, "File already exists"},
    {err::DiskFull, "Disk full"},
    {err::InputPastEnd, "Input past end of file"},
    {err::BadRecordNumber, "Bad record number"},
    {err::BadFileName, "Bad file name"},
    {err::TooManyFiles, "Too many files"},
    {err::DeviceUnavailable, "Device unavailable"},
    {err::PermissionDenied, "Permission denied"},
    {err::DiskNotReady, "Disk not ready"},
    {err::DiskMedia, "Disk-media error"},
    {err::PathFileAccess, "Path/File access error"},
    {err::PathNotFound, "Path not found"},
    {err::NotDirectoryFile, "Not a valid directory file"},
};

}  // namespace

// Zero maps to zero, so success stays success. EEXIST has no row and would come out as
// PathFileAccess (75), which is why callers that must tell an existing file apart test errno
// before calling this.
int ErrorFromErrno(int e) {
  for (const ErrnoNumber& m : kErrnoNumbers) {
    if (m.errnoValue == e) return m.number;
  }
  return err::PathFileAccess;
}

// ENOENT gives 76 here instead of 53; other values map as usual, so EACCES is still 70.
int FolderErrorFromErrno(int e) {
  return e == ENOENT ? err::PathNotFound : ErrorFromErrno(e);
}

std::string ErrorDescription(int number) {
  for (const ErrorText& e : kErrorTexts) {
    if (e.number == number) return e.text;
  }
  // Zero also ends up here, as the table has no text for success.
  return "Unprintable error";
}

}  // namespace korva
