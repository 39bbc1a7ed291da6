#pragma once
#include <QString>
#include <QStringList>

namespace vellumor {

// Cuts text at the first occurrence of delimiter. The list gets the part after it (further
// delimiters included) and then the part before it; without the delimiter, the whole text as the
// only line. TranslateForm relies on that order: line 0 is the value, line 1 the key.
void SplitText(const QString& text, const QString& delimiter, QStringList& lines);

}  // namespace vellumor
