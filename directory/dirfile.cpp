#include "directory/dirfile.h"

#include <algorithm>
#include <cstring>

namespace korva {

Field BlankField() {
  Field f;
  f.fill(' ');
  return f;
}

void SetField(Field& field, const std::string& text) {
  field.fill(' ');
  std::copy_n(text.begin(), std::min<size_t>(text.size(), kFieldSize), field.begin());
}

std::string FieldText(const Field& field) {
  size_t n = kFieldSize;
  while (n > 0 && field[n - 1] == ' ') --n;
  return std::string(field.begin(), field.begin() + n);
}

DirEntry DecodeEntry(const Record& record) {
  DirEntry e;
  Field* fields[] = {&e.Name, &e.Addr1, &e.Addr2, &e.Addr3, &e.Phone, &e.Note};
  for (int i = 0; i < 6; ++i) std::memcpy(fields[i]->data(), record.data() + i * kFieldSize, kFieldSize);
  e.Reserved = static_cast<int16_t>(record[192] | (record[193] << 8));
  return e;
}

Record EncodeEntry(const DirEntry& e) {
  Record record{};
  const Field* fields[] = {&e.Name, &e.Addr1, &e.Addr2, &e.Addr3, &e.Phone, &e.Note};
  for (int i = 0; i < 6; ++i) std::memcpy(record.data() + i * kFieldSize, fields[i]->data(), kFieldSize);
  const uint16_t reserved = static_cast<uint16_t>(e.Reserved);
  record[192] = static_cast<uint8_t>(reserved & 0xFF);
  record[193] = static_cast<uint8_t>(reserved >> 8);
  return record;
}

}  // namespace korva
