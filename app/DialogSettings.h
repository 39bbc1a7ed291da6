#pragma once
// The window's dialogs as components with published properties: the language files may set
// their titles by name, and the handlers keep what the dialog remembers between runs here.
#include <QObject>
#include <QString>

namespace vellumor {

class TDialogSettings : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Title MEMBER Title)
    Q_PROPERTY(QString InitialDir MEMBER InitialDir)
    Q_PROPERTY(QString FileName MEMBER FileName)
    Q_PROPERTY(int FilterIndex MEMBER FilterIndex)
    Q_PROPERTY(int SelectedFrame MEMBER SelectedFrame)
public:
    TDialogSettings(const QString& objectName, const QString& title, QObject* parent)
        : QObject(parent), Title(title) {
        setObjectName(objectName);
    }

    QString Title;
    QString InitialDir;
    QString FileName;
    int FilterIndex = 0;
    int SelectedFrame = 0;
};

}  // namespace vellumor
