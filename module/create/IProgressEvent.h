#pragma once

// Receiver of a long operation's progress. Every operation of this base does nothing,
// so a receiver overrides only what it shows. Texts may be null (keep the text shown).

class IProgressEvent {
public:
    virtual ~IProgressEvent() = default;
    // A new operation: the bar's range becomes 0..range; a text replaces the text shown.
    virtual void ProgressStart(const wchar_t* /*text*/, int /*range*/) {}
    // The operation is done: the bar goes to the upper end of its range.
    virtual void ProgressFinish() {}
    // One step: the bar advances by one, never onto the upper end; a text replaces the
    // text shown.
    virtual void ProgressStep(const wchar_t* /*text*/) {}
};
