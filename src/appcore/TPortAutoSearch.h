#pragma once

#include <memory>
#include <string>

class TImprovedVCLTimer;
class TInicjalizatorWersji;
class TVark_v2;
class TVirtualVarkCommPort;

/// The probe of one port in the automatic port search: it hands the port to the version
/// initialiser's recognition and tells whether something was found there. Found means a
/// controller answered, whatever the answer (recognised, can only be updated, too new, or
/// of a protocol the program does not serve); the port is then left as the recognition left
/// it, for the application controller. Not found closes the port again.
///
/// Each `Start` yields exactly one probe: `Probe` runs it at once, or the 1 ms timer runs it
/// when nobody called `Probe`.
class TPortAutoSearch {
public:
    /// The initialiser is not owned and must outlive this object.
    explicit TPortAutoSearch(TInicjalizatorWersji* initialiser);
    TPortAutoSearch(const TPortAutoSearch&) = delete;
    TPortAutoSearch& operator=(const TPortAutoSearch&) = delete;
    /// Stops the timer and lets go of the port without closing it.
    virtual ~TPortAutoSearch();

    /// Clears the three flags and arms one probe of the port with this language file.
    virtual void Start(std::shared_ptr<TVirtualVarkCommPort> port, const std::string& languageFile);
    [[nodiscard]] virtual bool IsAborted() const { return aborted_; }
    [[nodiscard]] virtual bool IsFound() const { return found_; }
    [[nodiscard]] virtual bool IsDone() const { return done_; }
    /// Stops a running recognition and closes the probed port; the probe then reports not
    /// found, with aborted set.
    virtual void Abort();

    /// The probe armed by `Start`; nothing when none is armed. Runs the recognition, which
    /// lets the program's events run while it waits.
    void Probe();

private:
    void ReleasePort(bool closing);

    std::shared_ptr<TVirtualVarkCommPort> port_;
    std::shared_ptr<TVark_v2> result_;
    std::string languageFile_;
    bool aborted_ = false;
    bool found_ = false;
    bool done_ = false;
    TInicjalizatorWersji* initialiser_;
    std::unique_ptr<TImprovedVCLTimer> timer_;
};
