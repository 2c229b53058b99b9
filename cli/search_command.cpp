// albumhound-cli search: the window's search driver, run without a window.

#include <QByteArray>
#include <QCoreApplication>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextStream>
#include <csignal>

#include "catalogue/catalogue_file.h"
#include "catalogue/catalogue_tree.h"
#include "cli/commands.h"
#include "cli/exit_status.h"
#include "cli/standard_output.h"
#include "common/code_page.h"
#include "platform/save_target.h"
#include "search/connection_dialog.h"
#include "search/curl_page_fetcher.h"
#include "search/gnudb_request.h"
#include "search/headless_search_window.h"
#include "search/musicbrainz_query.h"
#include "search/search_end.h"
#include "search/search_mode.h"
#include "search/selected_search.h"
#include "search/stop_flag.h"
#include "settings/settings.h"

namespace albumhound::cli {
namespace {

const char kSearchUsage[] =
    "Usage: albumhound-cli search [--title] [--limit N | --no-limit] "
    "[--filter]\n"
    "                             [--proxy HOST:PORT] "
    "[--source musicbrainz|gnudb|freedb]\n"
    "                             [--musicbrainz-url URL] [--rate N] "
    "[--contact E-MAIL]\n"
    "                             [--gnudb-url URL]\n"
    "                             [--] WORDS... -o OUT.cqm|-\n"
    "After \"--\" every argument is a search word (\"-- -M- -o OUT.cqm\"),\n"
    "but for a final \"-o OUT.cqm\" when no -o came before.\n"
    "\"-o -\" writes the catalogue file to standard output (not to a\n"
    "terminal) and the status lines to standard error.\n"
    "Exit status 3: nothing found; 4: no connection; 5: the catalogue was\n"
    "saved, but the search stopped early (albumhound-cli --help has all).\n";

// The search window as a console: the status line is printed, one line per
// text, and everything else has nothing to show.
class ConsoleSearchWindow : public HeadlessSearchWindow {
 public:
  // The window keeps a reference to the stream, so the stream has to outlive it; RunSearch passes
  // one that main owns.
  ConsoleSearchWindow(QTextStream& out, const QString& words, bool title)
      : HeadlessSearchWindow(words,
                             title ? SearchMode::kTitle : SearchMode::kArtist),
        out_(out) {}

  void SetStatusText(const QString& text) override;
  void ProcessOnePendingMessage() override {
    // main starts no event loop, so queued Qt events get their turn through calls like this one.
    // It returns at once when nothing is waiting.
    QCoreApplication::processEvents();
  }

 private:
  QTextStream& out_;
};

void ConsoleSearchWindow::SetStatusText(const QString& text) {
  // The base class gets the text first and unchanged, even an empty one, which only the print
  // below leaves out.
  HeadlessSearchWindow::SetStatusText(text);
  if (text.isEmpty()) return;
  // A title read from the first page may hold line breaks; the status line
  // is one line, and so is its print.
  QString line = text;
  for (QChar& c : line) {
    // Each control character becomes one space, so a CR LF in a title turns into two spaces and
    // the length stays the same.
    if (c.unicode() < 32) c = u' ';
  }
  line.append(u'\n');
  // The bytes below go straight to the device, past the stream's own buffer. Without this flush,
  // text still waiting in that buffer would come out after them.
  out_.flush();
  if (QIODevice* device = out_.device()) {
    device->write(ToAnsi(line));
  } else {
    // A stream without a device, such as one that writes to a QString, takes the text itself.
    out_ << line;
  }
}

// Nobody to ask: no dial-up is ever started.
class NoConnectionDialog : public ConnectionDialog {
 public:
  bool Run() override { return false; }
};

// Ctrl+C is the Stop command: the run ends as in the window and what was
// read is saved. A second Ctrl+C ends the program at once.
StopFlag* interrupt_flag = nullptr;

// A handler is given only the signal number, so it reaches the flag through the global pointer
// that RunSearch sets for the time of the search. It must not print, allocate or lock; it just
// sets the flag and leaves the ending to the search.
extern "C" void OnInterrupt(int) {
  if (interrupt_flag) interrupt_flag->store(true);
  std::signal(SIGINT, SIG_DFL);
}

// The options as given, before they are laid over the settings. limit and contact have a flag of
// their own because 0 is a valid limit and an empty contact can be given on purpose. rate needs
// none: ParseOptions refuses values below 1, so 0 can stand for "not given".
struct SearchOptions {
  bool title = false;
  bool filter = false;
  bool limit_given = false;
  bool no_limit = false;
  int limit = 0;
  QString proxy;
  SearchSource source = SearchSource::kMusicBrainz;
  QString contact;
  bool contact_given = false;
  QString musicbrainz_url;
  QString gnudb_url;
  int rate = 0;  // 0: the setting's default
  QString output;
  QStringList words;
};

// Fills `options` from `args`; false with the reason in `error`. "--" ends
// the options, so that words may begin with "-"; as the usage puts "-o
// OUT.cqm" after the words, a final such pair after it is still the output
// unless an -o came before.
bool ParseOptions(const QStringList& args, SearchOptions& options,
                  QString& error) {
  bool words_only = false;
  // An index into options.words, not into args; -1 as long as no "--" was seen.
  qsizetype first_word_after_dashes = -1;
  for (int i = 0; i < args.size(); ++i) {
    const QString& arg = args[i];
    // A lone "-" is a search word, and after "--" so is every argument, whatever it begins with.
    if (words_only || !arg.startsWith(u'-') || arg == QLatin1String("-")) {
      options.words.append(arg);
      continue;
    }
    // Every option that reads args[++i] below has to be listed here, since this one check is what
    // keeps that read inside the list.
    const bool takes_value =
        arg == QLatin1String("--limit") || arg == QLatin1String("--proxy") ||
        arg == QLatin1String("--source") ||
        arg == QLatin1String("--musicbrainz-url") ||
        arg == QLatin1String("--gnudb-url") || arg == QLatin1String("--rate") ||
        arg == QLatin1String("--contact") || arg == QLatin1String("-o");
    // Any following argument will do as the value, even one that looks like an option: "-o
    // --title" names the output "--title".
    if (takes_value && i + 1 >= args.size()) {
      error = arg + QStringLiteral(" needs a value");
      return false;
    }
    if (arg == QLatin1String("--")) {
      words_only = true;
      // The number of words so far is the index of the next one: "a b -- c" gives 2.
      first_word_after_dashes = options.words.size();
    } else if (arg == QLatin1String("--title")) {
      options.title = true;
    } else if (arg == QLatin1String("--filter")) {
      options.filter = true;
    } else if (arg == QLatin1String("--no-limit")) {
      options.no_limit = true;
    } else if (arg == QLatin1String("--limit")) {
      bool ok = false;
      options.limit = args[++i].toInt(&ok);
      // toInt also fails on an empty text, on trailing letters and on a number too large for int.
      // A limit of 0 passes. After the ++i above, args[i] is the refused value, not the option's
      // name.
      if (!ok || options.limit < 0) {
        error = QStringLiteral(
                    "--limit needs a whole number of 0 or more, "
                    "not '") +
                args[i] + u'\'';
        return false;
      }
      options.limit_given = true;
    } else if (arg == QLatin1String("--proxy")) {
      options.proxy = args[++i];
      // Only a blank value is refused; the HOST:PORT form is not checked here, and the text is
      // passed on untrimmed.
      if (options.proxy.trimmed().isEmpty()) {
        error = QStringLiteral("--proxy needs HOST:PORT");
        return false;
      }
    } else if (arg == QLatin1String("--source")) {
      const QString& source = args[++i];
      if (source == QLatin1String("freedb")) {
        options.source = SearchSource::kCdDatabase;
      } else if (source == QLatin1String("musicbrainz")) {
        options.source = SearchSource::kMusicBrainz;
      } else if (source == QLatin1String("gnudb")) {
        options.source = SearchSource::kGnudb;
      } else {
        error =
            QStringLiteral("--source is musicbrainz, gnudb or freedb, not '") +
            source + u'\'';
        return false;
      }
    } else if (arg == QLatin1String("--musicbrainz-url")) {
      options.musicbrainz_url = args[++i];
      // The result serves only as a test; what is kept is the URL as it was typed.
      if (CheckedServiceBase(options.musicbrainz_url.toUtf8()).isEmpty()) {
        error = QStringLiteral(
                    "--musicbrainz-url needs an http or https URL, not '") +
                options.musicbrainz_url + u'\'';
        return false;
      }
    } else if (arg == QLatin1String("--gnudb-url")) {
      options.gnudb_url = args[++i];
      if (CheckedServiceBase(options.gnudb_url.toUtf8()).isEmpty()) {
        error =
            QStringLiteral("--gnudb-url needs an http or https URL, not '") +
            options.gnudb_url + u'\'';
        return false;
      }
    } else if (arg == QLatin1String("--rate")) {
      bool ok = false;
      options.rate = args[++i].toInt(&ok);
      if (!ok || options.rate < 1) {
        error = QStringLiteral(
                    "--rate needs a whole number of requests per second, 1 "
                    "or more, not '") +
                args[i] + u'\'';
        return false;
      }
    } else if (arg == QLatin1String("--contact")) {
      // Not checked here, because only gnudb needs a contact and --source may still follow;
      // RunSearch looks at it once both are known.
      options.contact = args[++i];
      options.contact_given = true;
    } else if (arg == QLatin1String("-o")) {
      options.output = args[++i];
    } else {
      error = QStringLiteral("unknown option '") + arg + u'\'';
      return false;
    }
  }
  // For "-- -M- -o OUT.cqm" the words are -M-, -o and OUT.cqm, and the first index is 0. Three
  // words came after the dashes and the last but one is "-o", so OUT.cqm becomes the output and
  // -M- is left as the only word. Asking for two words or more also keeps the index size() - 2
  // from going below zero.
  if (first_word_after_dashes >= 0 && options.output.isEmpty() &&
      options.words.size() - first_word_after_dashes >= 2 &&
      options.words[options.words.size() - 2] == QLatin1String("-o")) {
    options.output = options.words.takeLast();
    // takeLast has removed the file name, so the last word is now the "-o" itself.
    options.words.removeLast();
  }
  // This and the checks below wait for the end of the loop, so the order of the options makes no
  // difference.
  if (options.limit_given && options.no_limit) {
    error = QStringLiteral("--limit and --no-limit exclude each other");
    return false;
  }
  if (options.output.isEmpty()) {
    error = QStringLiteral("no output file (-o OUT.cqm)");
    return false;
  }
  // Joined as RunSearch joins them for the window, so words of nothing but blanks are refused. "--
  // -o OUT.cqm" ends here too: the pair was taken as the output and no word is left.
  if (options.words.join(u' ').trimmed().isEmpty()) {
    error = QStringLiteral("no search words");
    return false;
  }
  return true;
}

}  // namespace

const char* SearchUsage() { return kSearchUsage; }

// Goes through the run in a fixed order: parse, refuse what cannot work, set up, search, save.
// Everything that can be refused beforehand is refused before the first request, and a status of 0
// or 5 is returned only after the catalogue has been written.
int RunSearch(const QStringList& args, QTextStream& out, QTextStream& err) {
  SearchOptions options;
  QString error;
  if (!ParseOptions(args, options, error)) {
    err << "albumhound-cli search: " << error << '\n' << kSearchUsage;
    return static_cast<int>(ExitStatus::kUsage);
  }

  // Refused before searching, not after a search whose result has nowhere
  // to go; the save looks again.
  const bool to_stdout = options.output == QLatin1String("-");
  if (to_stdout && StdoutIsTerminal()) {
    err << "albumhound-cli search: will not write a catalogue file to a "
           "terminal; redirect standard output or name a file\n";
    return static_cast<int>(ExitStatus::kUsage);
  }
  QString target_reason;
  // Status 1 and not 2: the command line is well formed, but the file cannot be written.
  if (!to_stdout && !CheckSaveTarget(options.output, &target_reason)) {
    err << "albumhound-cli search: Cannot save the catalogue " << options.output
        << ": " << target_reason << "; nothing searched\n";
    return static_cast<int>(ExitStatus::kFailed);
  }

  // The options are laid over a fresh Settings object. Filter and Source are set on every run; the
  // other fields change only when their option was given.
  Settings settings;
  // ParseOptions has refused --limit together with --no-limit, so at most one of these two blocks
  // runs.
  if (options.no_limit) settings.MaxAlbumCheck = false;
  if (options.limit_given) {
    settings.MaxAlbumCheck = true;
    settings.MaxAlbum = options.limit;
  }
  settings.Filter = options.filter;
  if (!options.proxy.isEmpty()) {
    settings.DefaultConnect = false;
    settings.Proxi = ToAnsi(options.proxy);
  }

  settings.Source = options.source;
  if (!options.musicbrainz_url.isEmpty()) {
    settings.MusicBrainzUrl = options.musicbrainz_url.toUtf8();
  }
  if (options.rate > 0) settings.MusicBrainzRate = options.rate;
  // Without the option, the contact the build names.
  if (options.contact_given) settings.Contact = options.contact.toUtf8();
  if (!options.gnudb_url.isEmpty()) {
    settings.GnudbUrl = options.gnudb_url.toUtf8();
  }
  // Asked before anything is sent; the address itself is not repeated.
  if (settings.Source == SearchSource::kGnudb &&
      !IsUsableContact(settings.Contact)) {
    err << "albumhound-cli search: gnudb answers only clients that send "
           "their user's e-mail address: give yours with --contact ADDRESS\n"
        << kSearchUsage;
    return static_cast<int>(ExitStatus::kUsage);
  }

  // Standard output carries the catalogue file then, so the status lines go
  // beside it.
  ConsoleSearchWindow window(to_stdout ? err : out, options.words.join(u' '),
                             options.title);
  // One flag for three users: the fetcher, the search driver and, through interrupt_flag, the
  // Ctrl+C handler.
  StopFlag stop{false};
  CurlPageFetcher fetcher(settings, stop);
  NoConnectionDialog dialog;

  // The pointer is set before the handler is installed, so a Ctrl+C that arrives in between is not
  // lost on a null pointer.
  interrupt_flag = &stop;
  std::signal(SIGINT, OnInterrupt);
  const SearchEnd end =
      RunSelectedSearch(window, fetcher, fetcher, dialog, settings, stop);
  // Undone in reverse order: first the handler goes, then the pointer, which must not outlast the
  // local flag. From here on Ctrl+C ends the program in the usual way, during the save as well.
  std::signal(SIGINT, SIG_DFL);
  interrupt_flag = nullptr;
  // Pushes out the status lines before the messages on err below, which go through a buffer of
  // their own.
  out.flush();

  const SearchExit search_exit = SearchExitFor(end);
  // No save means the status is already final, be it a usage error, nothing found, no connection
  // or a failure.
  if (!search_exit.save) {
    err << "albumhound-cli search: the search ended before reading albums; "
           "nothing saved\n";
    return static_cast<int>(search_exit.status);
  }
  // The filter may leave artists without any album: nothing worth a file.
  if (window.Tree().CountAlbums() == 0) {
    err << "albumhound-cli search: no album was kept; nothing saved\n";
    return static_cast<int>(ExitStatus::kFailed);
  }
  // Like pack: a private folder for "temp", so that runs side by side (or a
  // folder the tool cannot write to) do not collide.
  QTemporaryDir temp_dir;
  SaveCatalogueOptions save_options;
  // temp_dir deletes its folder when the function returns, so it has to stay in scope until the
  // save is done. If the folder could not be made, the option keeps its default.
  if (temp_dir.isValid()) save_options.temp_directory = temp_dir.path();
  QString save_error;
  if (to_stdout) {
    QByteArray archive;
    // The archive is built completely in memory first, so a failure here leaves standard output
    // empty instead of holding half a file.
    if (!BuildCatalogueArchive(CatalogueText(window.Tree()), &archive,
                               &save_error, save_options.temp_directory)) {
      err << "albumhound-cli search: " << save_error << '\n';
      return static_cast<int>(ExitStatus::kFailed);
    }
    if (!WriteStdout(archive)) {
      err << "albumhound-cli search: cannot write the catalogue to standard "
             "output\n";
      return static_cast<int>(ExitStatus::kFailed);
    }
  } else if (!SaveCatalogue(window.Tree(), options.output, &save_error,
                            save_options)) {
    err << "albumhound-cli search: " << save_error << '\n';
    return static_cast<int>(ExitStatus::kFailed);
  }
  // Said only now, because the catalogue really has been written by this point.
  if (search_exit.status == ExitStatus::kIncomplete) {
    err << "albumhound-cli search: the search stopped early; what was read "
           "is saved\n";
  }
  // Only kComplete or kIncomplete can get here, the two that SearchExitFor pairs with a save.
  return static_cast<int>(search_exit.status);
}

}  // namespace albumhound::cli
