// Writes a sample directory file of a dozen fictional entries, for trying the
// program and for its end-to-end tests.
#include <cstdio>
#include <cstring>
#include <fstream>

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

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: mksample FILE.DIR\n");
    return 2;
  }
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  korva::Record header;
  header.fill(' ');
  const char* texts[] = {korva::kIdText, korva::kIdLine2, korva::kIdLine3};
  for (int i = 0; i < 3; ++i) {
    std::memcpy(header.data() + i * korva::kFieldSize, texts[i], std::strlen(texts[i]));
  }
  out.write(reinterpret_cast<const char*>(header.data()), header.size());
  for (const Sample& s : kSamples) {
    korva::DirEntry e = korva::BlankEntry();
    korva::SetField(e.Name, s.name);
    korva::SetField(e.Addr1, s.addr1);
    korva::SetField(e.Addr2, s.addr2);
    korva::SetField(e.Addr3, s.addr3);
    korva::SetField(e.Phone, s.phone);
    korva::SetField(e.Note, s.note);
    korva::Record r = korva::EncodeEntry(e);
    out.write(reinterpret_cast<const char*>(r.data()), r.size());
  }
  return out.good() ? 0 : 1;
}
