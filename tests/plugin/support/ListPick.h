// Picking from a drop-down list as a person does.
#pragma once

#include <QString>

class QComboBox;

namespace qel::test {

// Gives the list the focus, coming from another control as the person's click does,
// opens it and clicks the entry with `text`. Fails the test when there is no such entry.
void PickFromList(QComboBox* list, const QString& text);

}  // namespace qel::test
