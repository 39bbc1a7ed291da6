#pragma once
#include <QLocale>

namespace vellumor::test {

// Stands in for the system's language while it lives.
class TSystemLanguage {
public:
    explicit TSystemLanguage(QLocale::Language language) : saved_(QLocale()) { QLocale::setDefault(QLocale(language)); }
    ~TSystemLanguage() { QLocale::setDefault(saved_); }
    TSystemLanguage(const TSystemLanguage&) = delete;
    TSystemLanguage& operator=(const TSystemLanguage&) = delete;

private:
    QLocale saved_;
};

}  // namespace vellumor::test
