/*
 * Replaces Qt's own translation catalogue and then has the windows re-read their texts, in that
 * order, so that Qt's new texts are already in place when the windows answer.
 */
#include "gui/common/QtTranslations.h"

#include "core/lang/MessageTable.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

namespace marvex {

bool useQtTranslations(const QString& language)
{
    // One catalogue for the whole program, replaced at each language switch.
    static std::unique_ptr<QTranslator> inUse;
    // The application keeps only a plain pointer to an installed translator, so it is removed
    // there before it is destroyed.
    if (inUse) {
        QCoreApplication::removeTranslator(inUse.get());
        inUse.reset();
    }
    const QString locale = qtLocaleOf(language);
    if (locale.isEmpty())
        return false;
    auto catalogue = std::make_unique<QTranslator>();
    if (!catalogue->load(QStringLiteral("qtbase_") + locale, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    QCoreApplication::installTranslator(catalogue.get());
    inUse = std::move(catalogue);
    return true;
}

void switchLanguage(const QString& language)
{
    useQtTranslations(language);
    QEvent changed(QEvent::LanguageChange);
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->parentWidget())
            QCoreApplication::sendEvent(window, &changed);
    }
}

} // namespace marvex
