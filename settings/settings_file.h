#ifndef ALBUMHOUND_SETTINGS_SETTINGS_FILE_H_
#define ALBUMHOUND_SETTINGS_SETTINGS_FILE_H_

#include <QByteArray>
#include <QString>

#include "common/history_list.h"
#include "platform/data_protection.h"
#include "settings/column_widths.h"
#include "settings/settings.h"

// The settings file: key=value lines in the system code page, each ending in
// CR LF, no sections, no comments, no quoting. As SaveSettings writes it:
//
//   Filter=0
//   MaxAlbumCheck=1
//   MaxAlbum=20
//   DefaultConnect=1
//   Proxi=
//   Port=
//   User=
//   Bypass=
//   Pass=<Base64 of the protected password, or empty>
//   Font=Tahoma
//   FontSize=11
//   Bold=0
//   ColWidth1=40
//   ColWidth2=40
//   ColWidth3=60
//   ComboCount=2
//   item0=Pink Floyd
//   item1=Queen
//   Source=0
//   MusicBrainzUrl=https://musicbrainz.org
//   MusicBrainzRate=1
//   Contact=me@example.org
//   GnudbUrl=http://www.gnudb.org
//
// On reading, a line ends at a CR, an LF right after it or an LF alone, so
// files with LF line ends read as well. A key's value is the rest of the first
// line that begins with the key and "=", compared byte for byte. A CR or LF
// inside a value is written as a blank.

namespace albumhound {

// Scrambles the old number-list form of the password: each number XOR this,
// low 8 bits, is one byte.
inline constexpr int kPasswordScramble = 0x4D2B;

// Most history entries LoadSettings appends, whatever ComboCount says: the
// program writes at most 10, so more can only be empty entries.
inline constexpr int kMaxHistoryRead = 1000;

// Reads the settings file at `path` into `settings`, the widths of header
// columns 1 to 3 and the history list. Without a file at `path` (or when it
// names a directory) nothing changes. A file that cannot be read counts as an
// empty one. A missing flag or text key keeps its field, a missing integer key
// reads as 0, a missing or undecodable password as empty. Source,
// MusicBrainzUrl, MusicBrainzRate and GnudbUrl, missing, empty or out of
// range, read as their defaults. Reports nothing.
void LoadSettings(const QString& path, Settings& settings, ColumnWidths& widths,
                  HistoryList& history, DataProtection& protection);

// Replaces the file at `path` with `settings`, the widths of header columns 1
// to 3 and the first 10 history entries. The new file is written beside the
// old one and renamed over it (WriteFileAtomically), so a failed or
// interrupted save leaves the old file as it was; a new file gets mode 0600. A
// `path` that is there and is not a regular file (or a link to one) is refused
// and left alone. False with *error (the file and the system's reason) when
// nothing was saved.
bool SaveSettings(const QString& path, const Settings& settings,
                  const ColumnWidths& widths, const HistoryList& history,
                  DataProtection& protection, QString* error = nullptr);

// The "Pass" value of `password`: empty for an empty password, otherwise
// Base64 of the protected bytes. Empty as well when protection fails: the
// password is then lost rather than stored in the clear.
QByteArray EncodePassword(const QByteArray& password,
                          DataProtection& protection);

// The password of a "Pass" value: Base64 of protected bytes, or a value with
// "-" in the old number-list form. Anything that does not decode (bad Base64,
// another user's key, changed or cut bytes) gives an empty password.
QByteArray DecodePassword(const QByteArray& value, DataProtection& protection);

}  // namespace albumhound

#endif  // ALBUMHOUND_SETTINGS_SETTINGS_FILE_H_
