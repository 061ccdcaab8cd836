// Writes a sample directory file of a dozen fictional entries, for trying the
// program and for its end-to-end tests; with a count, that many entries of
// different made-up names in no order, for the benchmarks:
//   mksample FILE.DIR [COUNT]
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "directory/dirfile.h"

namespace {

struct Sample {
  const char *name, *addr1, *addr2, *addr3, *phone, *note;
};

// Entries in the order they were added; the list shows them by name. The last
// digit of a number decides what the simulated modem answers: 0-3 ringing,
// 4-6 busy, 7 no answer, 8 no dial tone, 9 a computer.
constexpr Sample kSamples[] = {
    {"Smith, Harriet", "14 Alder Lane", "Brookfield", "OR 97001", "555-0100", "Book club"},
    {"Adams Plumbing", "220 Canal Street", "Suite 4", "Brookfield OR 97002", "555-0104",
     "Emergency line"},
    {"jones, peter", "9 Mill Road", "Eastwood", "", "555-0131", "Cousin"},
    {"Okafor, Ngozi", "31 Harbour View", "Port Ellis", "", "555-0112", "Dentist"},
    {"Brookfield Library", "1 Main Street", "Brookfield", "", "555-0145", "Renewals"},
    {"Lindqvist, Maja", "77 Birch Court", "Apt 12", "Eastwood", "555-0177", "Tennis partner"},
    {"Garage Fernandes", "4 Industrial Way", "Port Ellis", "", "555-0186", "Car service"},
    {"Chen, Wei", "58 Orchard Row", "Brookfield", "", "555-0123", "Neighbour"},
    {"Town Hall", "2 Civic Square", "Brookfield", "", "555-0150", "Permits"},
    {"Moreau, Claire", "16 Rue Verte", "Eastwood", "", "555-0169", "Bulletin board (modem)"},
    {"Patel, Arjun", "102 Hill Crescent", "Port Ellis", "", "555-0132", "Accountant"},
    {"Weather Line", "", "", "", "555-0108", "Recorded forecast"},
};

void Append(std::string& bytes, const korva::Record& r) {
  bytes.append(reinterpret_cast<const char*>(r.data()), r.size());
}

// `count` entries named after a scrambled serial number, so that no two names
// are equal and the file is in no name order.
void AddMany(std::string& bytes, long count) {
  const char* const family[] = {"Smith",     "Okafor", "Chen",  "Lindqvist", "Moreau",   "Patel",
                                "Fernandes", "Adams",  "Jones", "Nakamura",  "Kowalski", "Silva"};
  for (long i = 0; i < count; ++i) {
    const long n = (i * 7919) % 100000;  // 7919 is prime to 100000: all different
    korva::DirEntry e = korva::BlankEntry();
    korva::SetField(e.Name, std::string(family[n % 12]) + ", Person " + std::to_string(n));
    korva::SetField(e.Addr1, std::to_string(n % 400 + 1) + " Long Street");
    korva::SetField(e.Addr2, "Brookfield");
    korva::SetField(e.Phone, "555-" + std::to_string(1000 + n % 9000));
    korva::SetField(e.Note, "Generated entry");
    Append(bytes, korva::EncodeEntry(e));
  }
}

// The dozen entries of the sample directory.
void AddSamples(std::string& bytes) {
  for (const Sample& s : kSamples) {
    korva::DirEntry e = korva::BlankEntry();
    korva::SetField(e.Name, s.name);
    korva::SetField(e.Addr1, s.addr1);
    korva::SetField(e.Addr2, s.addr2);
    korva::SetField(e.Addr3, s.addr3);
    korva::SetField(e.Phone, s.phone);
    korva::SetField(e.Note, s.note);
    Append(bytes, korva::EncodeEntry(e));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: mksample FILE.DIR [COUNT]\n");
    return 2;
  }
  const long count = argc == 3 ? std::strtol(argv[2], nullptr, 10) : 0;
  if (argc == 3 && (count < 1 || count > 32766)) {
    std::fprintf(stderr, "mksample: COUNT must be 1 to 32766\n");
    return 2;
  }
  std::string bytes;
  Append(bytes, korva::NewHeaderRecord());
  if (count > 0) {
    AddMany(bytes, count);
  } else {
    AddSamples(bytes);
  }
  // The file is written in one piece, as korvadir writes an import: the page
  // cache then holds it in large blocks, not in the 8 KB pieces of a stream's
  // buffer, which cost the program that maps it more page-table work.
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return out.good() ? 0 : 1;
}
