#ifndef ALBUMHOUND_TESTS_SUPPORT_MUSICBRAINZ_SAMPLE_H_
#define ALBUMHOUND_TESTS_SUPPORT_MUSICBRAINZ_SAMPLE_H_

#include <QString>
#include <QStringList>

namespace albumhound::testing {

// What an artist search for "pink floyd" puts into the tree from
// tests/data/musicbrainz_catalogue.json: one line a node, indented by
// level, the cells joined by "|".
inline QStringList PinkFloydSampleTree() {
  QStringList lines;
  for (const char* line : {
           "Pink Floyd",
           "  The Dark Side of the Moon|1973|42:50|progressive rock",
           "    Speak to Me|1|1:30|",
           "    Breathe|2|2:43|",
           "    On the Run|3|3:36|",
           "    Time|4|7:01|",
           "    The Great Gig in the Sky|5|4:36|",
           "    Money|6|6:22|",
           "    Us and Them|7|7:46|",
           "    Any Colour You Like|8|3:25|",
           "    Brain Damage|9|3:48|",
           "    Eclipse|10|2:03|",
           "  The Wall|1979|22:47|rock",
           "    In the Flesh?|1|3:16|",
           "    The Thin Ice|2|2:27|",
           "    Another Brick in the Wall (Part 1)|3|3:21|",
           "    Hey You|4|4:40|",
           "    Is There Anybody Out There?|5|2:40|",
           "    Comfortably Numb|6|6:23|",
           // A bootleg only: nothing better represents its group.
           "  Animals|1977|41:40|rock",
           "    Pigs on the Wing (Part One)|1|1:25|",
           "    Dogs|2|17:04|",
           "    Pigs (Three Different Ones)|3|11:28|",
           "    Sheep|4|10:20|",
           "    Pigs on the Wing (Part Two)|5|1:23|",
           "  Meddle||29:28|",
           "    One of These Days|1|5:57|",
           "    A Pillow of Winds|2||",
           "    Echoes|3|23:31|",
       }) {
    lines << QString::fromUtf8(line);
  }
  return lines;
}

}  // namespace albumhound::testing

#endif  // ALBUMHOUND_TESTS_SUPPORT_MUSICBRAINZ_SAMPLE_H_
