#ifndef ALBUMHOUND_APP_NAMED_COMBO_ACCESSIBLE_H_
#define ALBUMHOUND_APP_NAMED_COMBO_ACCESSIBLE_H_

#include <QString>

class QComboBox;

namespace albumhound {

// Tells assistive technology `box` by `name`, whatever words it holds,
// which it gives as its value. Qt's own interface names a combo box on
// Linux by its current words, whatever its accessible name.
void NameComboBox(QComboBox* box, const QString& name);

}  // namespace albumhound

#endif  // ALBUMHOUND_APP_NAMED_COMBO_ACCESSIBLE_H_
