#pragma once

class QWidget;

/// The question that the grid and the navigator ask before they delete a record.
class DeleteQuestion
{
public:
    /// Asks "Delete record?" (in the user's language) with Yes and No; true for Yes.
    static bool confirmed(QWidget *owner);
};
