#pragma once

#include "core/state/provider.h"

// Holds the filter of a list screen; the screen replaces it, watchers reload on a change.
template <class Filters>
class FiltrosNotifier : public Notifier {
public:
    const Filters& state() const { return _state; }
    void setState(Filters filters)
    {
        if (filters == _state)
            return;
        _state = std::move(filters);
        emit changed();
    }

private:
    Filters _state;
};
