/*
 * Builds providers on demand, keeps the built elements in one map and tears them down in an order
 * that lets callbacks read again. A read goes through ProviderContainer::element, which creates
 * and builds; changes travel through notifyListeners, first to listeners and then as invalidations
 * to dependent elements. Callbacks may dispose the element that calls them, so notification works
 * on snapshots and tests the shared alive flag. Listeners belong to the provider rather than to
 * one element: disposal parks them in _orphanListeners until a new element adopts them.
 */
#include "core/state/provider.h"

#include "core/network/json.h"

#include <algorithm>
#include <tuple>

QString errorText(const std::exception_ptr& error)
{
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Error desconocido");
    }
}

std::optional<std::chrono::milliseconds> defaultRetry(int retryCount, std::exception_ptr error)
{
    // The rethrow only serves to find the exception's type: FormatoError stops at once, while any
    // other error, or none, falls through to the count.
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const FormatoError&) {
        return std::nullopt;
    } catch (...) {
    }
    if (retryCount >= 10)
        return std::nullopt;
    // Counts 0, 1 and 5 give 200, 400 and 6400 ms. The shift stops at 5, so counts 6 to 9 stay at
    // 6400 ms and the shift cannot overflow.
    const auto delay = std::chrono::milliseconds(200) * (1 << std::min(retryCount, 5));
    return std::min(delay, std::chrono::milliseconds(6400));
}

std::optional<std::chrono::milliseconds> noRetry(int, std::exception_ptr)
{
    return std::nullopt;
}

void NextChange::await_suspend(std::coroutine_handle<> waiting)
{
    struct Links {
        QMetaObject::Connection changed, destroyed;
        bool fired = false;
    };
    // Both handlers share one Links, since whichever runs first must cut both connections. The
    // fired flag keeps the coroutine from being resumed twice, which would be undefined behaviour.
    auto links = std::make_shared<Links>();
    auto wake = [waiting, links] {
        if (links->fired)
            return;
        links->fired = true;
        QObject::disconnect(links->changed);
        QObject::disconnect(links->destroyed);
        QTimer::singleShot(0, [waiting] { waiting.resume(); });
    };
    links->changed = QObject::connect(notifier.data(), &Notifier::changed, wake);
    links->destroyed = QObject::connect(notifier.data(), &QObject::destroyed, wake);
}

Ref::Ref(ProviderContainer& c, Element& e) : _container(c), _element(e), _alive(e.alive) {}

Element& Ref::element()
{
    if (!*_alive)
        throw ProviderDisposed();
    return _element;
}

ProviderContainer& Ref::container()
{
    element();
    return _container;
}

void Ref::onDispose(std::function<void()> fn)
{
    element().disposers.push_back(std::move(fn));
}

Element::~Element()
{
    *alive = false;
    QObject::disconnect(notifierConnection);
}

void Element::runDisposers()
{
    // Taken out first, so a disposer that registers another does not change the vector being
    // walked; the new one waits for the next run. The last registered runs first.
    auto fns = std::move(disposers);
    disposers.clear();
    for (auto it = fns.rbegin(); it != fns.rend(); ++it)
        (*it)();
}

// Returns providers rather than elements, because an old dependency may be disposed before
// endRebuild looks it up again.
std::vector<const ProviderBase*> Element::beginRebuild()
{
    std::vector<const ProviderBase*> previous;
    for (Element* d : dependencies) {
        d->dependents.erase(this);
        previous.push_back(&d->provider);
    }
    dependencies.clear();
    return previous;
}

// Offers for auto-disposal only what the rebuild stopped watching: going from A and B to B and C,
// only A is offered.
void Element::endRebuild(const std::vector<const ProviderBase*>& previous)
{
    auto stillAlive = alive;
    for (const ProviderBase* p : previous) {
        Element* d = container.existing(p);
        if (d && *stillAlive && !dependencies.count(d))
            container.maybeAutoDispose(d);
    }
}

void Element::notifyListeners()
{
    // A listener may close subscriptions, or dispose this very element, while we iterate.
    auto stillAlive = alive;
    std::vector<int> ids;
    for (auto& [id, fn] : listeners)
        ids.push_back(id);
    for (int id : ids) {
        if (!*stillAlive)
            return;
        auto it = listeners.find(id);
        if (it != listeners.end()) {
            // A copy, because the listener may remove itself from the map while it runs.
            auto fn = it->second;
            fn();
        }
    }
    if (!*stillAlive)
        return;
    std::vector<std::pair<Element*, std::shared_ptr<bool>>> deps;
    for (Element* d : dependents)
        deps.emplace_back(d, d->alive);
    for (auto& [d, dAlive] : deps)
        if (*dAlive)
            d->invalidate(true);
}

void Element::attachNotifier(Notifier* n)
{
    notifierConnection = QObject::connect(n, &Notifier::changed, [this] { notifyListeners(); });
}

ProviderSubscription& ProviderSubscription::operator=(ProviderSubscription&& o) noexcept
{
    if (this != &o) {
        // After close() this side is empty, so the swaps leave o inactive and its destructor
        // removes nothing.
        close();
        std::swap(_c, o._c);
        std::swap(_p, o._p);
        std::swap(_id, o._id);
    }
    return *this;
}

void ProviderSubscription::close()
{
    if (_c && _id)
        _c->removeListener(_p, _id);
    _c = nullptr;
    _id = 0;
}

ProviderContainer::~ProviderContainer()
{
    // Subscriptions closed during this destructor still find the container through their QPointer;
    // the flag makes removeListener return early for them.
    _disposing = true;
    for (auto& [id, connection] : _contextWatches)
        QObject::disconnect(connection);
    auto elements = std::move(_elements);
    _elements.clear();
    // All elements are cut from their values before the first disposer runs, so a value that a
    // disposer changes notifies no element.
    for (auto& [p, e] : elements)
        e->detach();
    for (auto& [p, e] : elements)
        e->runDisposers();
}

Element& ProviderContainer::element(const ProviderBase& p)
{
    auto it = _elements.find(&p);
    if (it == _elements.end()) {
        auto o = _overrides.find(&p);
        auto e = p.createElement(*this, o == _overrides.end() ? nullptr : &o->second);
        // Listeners of a disposed element follow the provider to its new element.
        auto orphans = _orphanListeners.find(&p);
        if (orphans != _orphanListeners.end()) {
            e->listeners = std::move(orphans->second);
            _orphanListeners.erase(orphans);
        }
        it = _elements.emplace(&p, std::move(e)).first;
    }
    Element& e = *it->second;
    // Runs on each lookup, since invalidation can leave an element in the map without a value. If
    // the builder throws, the element stays and the next read tries again.
    e.ensureBuilt();
    return e;
}

Element* ProviderContainer::existing(const ProviderBase* p) const
{
    auto it = _elements.find(p);
    return it == _elements.end() ? nullptr : it->second.get();
}

ProviderSubscription ProviderContainer::listen(const ProviderBase& p, QObject* context, std::function<void()> onChange)
{
    Element& e = element(p);
    const int id = _nextListener++;
    QPointer<QObject> ctx(context);
    // A null ctx could mean no context or a destroyed one; bound tells them apart.
    const bool bound = context != nullptr;
    e.listeners[id] = [ctx, bound, onChange = std::move(onChange)] {
        if (!bound || ctx)
            onChange();
    };
    if (context)
        _contextWatches[id] = connect(context, &QObject::destroyed, this, [this, pp = &p, id] { removeListener(pp, id); });
    return ProviderSubscription(this, &p, id);
}

// Looks in both places, as disposeAll may have parked the listener or a new element may have
// adopted it.
bool ProviderContainer::hasListener(const ProviderBase* p, int id) const
{
    auto orphans = _orphanListeners.find(p);
    if (orphans != _orphanListeners.end() && orphans->second.count(id))
        return true;
    const Element* e = existing(p);
    return e && e->listeners.count(id);
}

void ProviderContainer::removeListener(const ProviderBase* p, int id)
{
    if (_disposing)
        return;
    auto watch = _contextWatches.find(id);
    if (watch != _contextWatches.end()) {
        QObject::disconnect(watch->second);
        _contextWatches.erase(watch);
    }
    auto orphans = _orphanListeners.find(p);
    if (orphans != _orphanListeners.end()) {
        orphans->second.erase(id);
        if (orphans->second.empty())
            _orphanListeners.erase(orphans);
    }
    Element* e = existing(p);
    if (!e || !e->listeners.erase(id))
        return;
    maybeAutoDispose(e);
}

void ProviderContainer::invalidate(const ProviderBase& p)
{
    if (Element* e = existing(&p))
        e->invalidate(false);
}

void ProviderContainer::dispose(Element* e)
{
    disposeAll({&e->provider});
}

void ProviderContainer::disposeAll(const std::vector<const ProviderBase*>& providers)
{
    // Everything leaves the map first, so dependants and listeners that read again during the
    // clean-up build fresh elements instead of reaching the old ones.
    std::vector<std::unique_ptr<Element>> gone;
    std::set<Element*> goneSet;
    for (const ProviderBase* p : providers) {
        auto it = _elements.find(p);
        if (it == _elements.end())
            continue;
        goneSet.insert(it->second.get());
        gone.push_back(std::move(it->second));
        _elements.erase(it);
    }
    std::vector<std::pair<Element*, std::shared_ptr<bool>>> survivors;
    std::vector<const ProviderBase*> released;
    for (auto& e : gone) {
        e->detach();
        for (Element* d : e->dependents)
            if (!goneSet.count(d)) {
                d->dependencies.erase(e.get());
                survivors.emplace_back(d, d->alive);
            }
        for (Element* d : e->dependencies)
            if (!goneSet.count(d)) {
                d->dependents.erase(e.get());
                released.push_back(&d->provider);
            }
        e->dependents.clear();
        e->dependencies.clear();
    }
    for (auto& e : gone)
        e->runDisposers();
    for (auto& [d, dAlive] : survivors)
        if (*dAlive)
            d->invalidate(true);
    // Looked up again by provider, because a disposer or a rebuild may already have disposed the
    // element.
    for (const ProviderBase* p : released)
        if (Element* d = existing(p))
            maybeAutoDispose(d);

    // Listeners are told; when they read again the new element takes them over.
    std::vector<std::tuple<const ProviderBase*, int, std::function<void()>>> calls;
    for (auto& e : gone) {
        if (e->listeners.empty())
            continue;
        for (auto& [id, fn] : e->listeners)
            calls.emplace_back(&e->provider, id, fn);
        // If a rebuild already made a new element, the listeners go straight to it; otherwise they
        // wait in _orphanListeners.
        Element* next = existing(&e->provider);
        auto& target = next ? next->listeners : _orphanListeners[&e->provider];
        target.merge(e->listeners);
    }
    // An earlier call may have closed a later subscription, so each id is checked just before its
    // call.
    for (auto& [p, id, fn] : calls)
        if (hasListener(p, id))
            fn();
}

void ProviderContainer::maybeAutoDispose(Element* e)
{
    if (_disposing || !e->provider.options().autoDispose)
        return;
    if (e->listeners.empty() && e->dependents.empty())
        dispose(e);
}

void ProviderContainer::dropShopData()
{
    // Collected first, since disposeAll erases from _elements. Disposing in one batch also keeps
    // shop providers that depend on each other from being invalidated as survivors.
    std::vector<const ProviderBase*> shop;
    for (auto& [p, e] : _elements)
        if (p->options().lifetime == Lifetime::shop)
            shop.push_back(p);
    disposeAll(shop);
    emit shopDataDropped();
}
