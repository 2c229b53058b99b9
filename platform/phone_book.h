#ifndef ALBUMHOUND_PLATFORM_PHONE_BOOK_H_
#define ALBUMHOUND_PLATFORM_PHONE_BOOK_H_

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace albumhound {

// The dial-up entries the user can start, by name.
class PhoneBook {
 public:
  virtual ~PhoneBook() = default;
  // Entry names in the order the system keeps them; empty when there is no
  // phone book or it cannot be read.
  virtual QStringList Entries() = 0;
};

// NetworkManager's connections, as `nmcli -t -f NAME connection show` lists
// them. No nmcli, an nmcli that fails, or one that does not answer within
// `timeout_ms` gives an empty list.
class NmcliPhoneBook final : public PhoneBook {
 public:
  explicit NmcliPhoneBook(int timeout_ms = 10000) : timeout_ms_(timeout_ms) {}
  QStringList Entries() override;

 private:
  int timeout_ms_;
};

// The names in nmcli's terse output, one a line: "\:" stands for ":" and "\\"
// for "\". Lines are converted from the system code page, in which nmcli
// prints them.
QStringList ParseTerseNames(const QByteArray& output);

}  // namespace albumhound

#endif  // ALBUMHOUND_PLATFORM_PHONE_BOOK_H_
