#ifndef ALBUMHOUND_SETTINGS_SETTINGS_H_
#define ALBUMHOUND_SETTINGS_SETTINGS_H_

#include <QByteArray>

namespace albumhound {

// Where searches go; the numbers are the settings file's values.
enum class SearchSource {
  kCdDatabase = 0,   // the CD database's web search
  kMusicBrainz = 1,  // its web service at MusicBrainzUrl
  kGnudb = 2,        // gnudb's web search and CDDB read at GnudbUrl
};
inline constexpr int kSearchSourceCount = 3;

// The source a stored number names; an unknown one is the CD database.
constexpr SearchSource SearchSourceFromValue(int value) {
  return value > 0 && value < kSearchSourceCount
             ? static_cast<SearchSource>(value)
             : SearchSource::kCdDatabase;
}

// The contact the build names (CMake cache variable ALBUMHOUND_CONTACT),
// empty when none: the default of Settings::Contact.
QByteArray BuiltInContact();

// The user's settings; each field is stored under the key of its name. Text
// fields are 8-bit text in the system code page.
struct Settings {
  bool Filter = false;        // remove duplicate albums after a search
  bool MaxAlbumCheck = true;  // limit a search to MaxAlbum albums
  int MaxAlbum = 20;
  bool DefaultConnect = true;  // on: no proxy of our own
  QByteArray Proxi;            // proxy, used when DefaultConnect is off
  QByteArray Port;             // stored and shown only
  QByteArray User;             // proxy user
  QByteArray Bypass;           // hosts that skip the proxy, ";"-separated
  QByteArray Pass;             // plain in memory, protected in the file
  QByteArray Font = "Tahoma";
  int FontSize = 11;
  bool Bold = false;
  // Where searches go; MusicBrainz is asked at most MusicBrainzRate times
  // per second.
  SearchSource Source = SearchSource::kMusicBrainz;
  QByteArray MusicBrainzUrl = "https://musicbrainz.org";
  int MusicBrainzRate = 1;
  // The user's e-mail address, named in the user agent of web service
  // requests: MusicBrainz asks for a way to reach whoever sends them, gnudb
  // will not answer without one.
  QByteArray Contact = BuiltInContact();
  QByteArray GnudbUrl = "http://www.gnudb.org";

  bool operator==(const Settings&) const = default;
};

}  // namespace albumhound

#endif  // ALBUMHOUND_SETTINGS_SETTINGS_H_
