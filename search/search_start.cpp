#include "search/search_start.h"

namespace albumhound {
namespace {

bool search_running = false;

}  // namespace

bool IsBlankSearchText(const QString& text) {
  for (QChar c : text) {
    if (c.unicode() > 32) return false;
  }
  return true;
}

QString CollapseBlanks(const QString& text) {
  QString result;
  result.reserve(text.size());
  for (QChar c : text) {
    if (c == u' ' && result.endsWith(u' ')) continue;
    result.append(c);
  }
  return result;
}

bool ActiveSearch::Running() { return search_running; }

ActiveSearch::ActiveSearch() { search_running = true; }

ActiveSearch::~ActiveSearch() { search_running = false; }

}  // namespace albumhound
