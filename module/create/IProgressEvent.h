#pragma once

// Receives the progress of a long piece of work. Each operation does nothing here.

class IProgressEvent {
public:
    virtual ~IProgressEvent() = default;
    // text may be null: the shown text stays.
    virtual void ProgressStart(const wchar_t* /*text*/, int /*range*/) {}
    virtual void ProgressFinish() {}
    virtual void ProgressStep(const wchar_t* /*text*/) {}
};
