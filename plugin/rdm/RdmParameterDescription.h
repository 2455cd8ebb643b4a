// PARAMETER_DESCRIPTION response data: the fields the model keeps.
#pragma once

#include <QByteArray>
#include <QString>

namespace qel::Rdm {

inline constexpr int kParameterDescriptionFixed = 20;

struct ParameterDescription {
    bool getable = false;
    bool setable = false;
    QString description;
};

// Fails with 4117 (empty source) when `data` is shorter than the 20 fixed bytes. The
// description is the text after them up to a terminating zero byte, if any;
// "No description available" when there is none.
ParameterDescription ParseParameterDescription(const QByteArray& data);

}  // namespace qel::Rdm
