#pragma once

/// The results with which a modally shown window ends (QDialog::done / exec).
/// Closing a window any other way gives mrNone, which callers treat as a cancel.
enum ModalResult : int { mrNone = 0, mrOk = 1, mrCancel = 2 };
