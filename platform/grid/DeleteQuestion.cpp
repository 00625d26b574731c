/*
 * Asks a localised Yes/No question, falling back to the given English texts, before a record is
 * deleted; only a Yes answer returns true.
 */
#include "DeleteQuestion.h"

#include "Localizer.h"
#include "MessageBox.h"

bool DeleteQuestion::confirmed(QWidget *owner)
{
    const QString text = Localizer::text(QStringLiteral("cxSEditRecordDeleteQuestion"), QStringLiteral("Delete record?"));
    const QString caption = Localizer::text(QStringLiteral("cxSEditConfirmCaption"), QStringLiteral("Confirm"));
    return MessageBox::show(owner, text, caption, MessageBox::IconQuestion | MessageBox::YesNo) == MessageBox::IdYes;
}
