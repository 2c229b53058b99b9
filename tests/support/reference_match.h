#ifndef ALBUMHOUND_TESTS_SUPPORT_REFERENCE_MATCH_H_
#define ALBUMHOUND_TESTS_SUPPORT_REFERENCE_MATCH_H_

#include <QByteArray>

#include "parse/folded_search.h"

namespace albumhound::testing {

// Decodes character by character in the system code page and searches the
// folded pattern naively: slow, but plainly what FindFolded promises.
ByteMatch ReferenceFind(const QByteArray& text, const QByteArray& pattern);

}  // namespace albumhound::testing

#endif  // ALBUMHOUND_TESTS_SUPPORT_REFERENCE_MATCH_H_
