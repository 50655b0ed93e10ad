#include "core/state/provider.h"

#include <QDebug>
#include <algorithm>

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

std::optional<std::chrono::milliseconds> defaultRetry(int retryCount, std::exception_ptr)
{
    if (retryCount >= 10)
        return std::nullopt;
    const auto delay = std::chrono::milliseconds(200) * (1 << std::min(retryCount, 5));
    return std::min(delay, std::chrono::milliseconds(6400));
}

std::optional<std::chrono::milliseconds> noRetry(int, std::exception_ptr)
{
    return std::nullopt;
}

void Ref::onDispose(std::function<void()> fn)
{
    _element.disposers.push_back(std::move(fn));
}

void Element::runDisposers()
{
    auto fns = std::move(disposers);
    disposers.clear();
    for (auto it = fns.rbegin(); it != fns.rend(); ++it)
        (*it)();
}

void Element::clearDependencies()
{
    for (Element* d : dependencies) {
        d->dependents.erase(this);
        container.maybeAutoDispose(d);
    }
    dependencies.clear();
}

void Element::notifyListeners()
{
    // A listener may close itself or others while we iterate.
    std::vector<int> ids;
    for (auto& [id, fn] : listeners)
        ids.push_back(id);
    for (int id : ids) {
        auto it = listeners.find(id);
        if (it != listeners.end())
            it->second();
    }
    auto deps = dependents;
    for (Element* d : deps)
        d->invalidate(true);
}

void Element::attachNotifier(Notifier* n)
{
    notifierConnection = QObject::connect(n, &Notifier::changed, [this] { notifyListeners(); });
}

ProviderSubscription& ProviderSubscription::operator=(ProviderSubscription&& o) noexcept
{
    if (this != &o) {
        close();
        std::swap(_c, o._c);
        std::swap(_p, o._p);
        std::swap(_id, o._id);
    }
    return *this;
}

void ProviderSubscription::close()
{
    if (_c)
        _c->removeListener(_p, _id);
    _c = nullptr;
}

ProviderContainer::~ProviderContainer()
{
    _disposing = true;
    for (auto& [p, e] : _elements) {
        QObject::disconnect(e->notifierConnection);
        e->runDisposers();
    }
    _elements.clear();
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
    it->second->ensureBuilt();
    return *it->second;
}

ProviderSubscription ProviderContainer::listen(const ProviderBase& p, QObject* context, std::function<void()> onChange)
{
    Element& e = element(p);
    const int id = _nextListener++;
    QPointer<QObject> ctx(context);
    e.listeners[id] = [ctx, onChange = std::move(onChange)] {
        if (ctx)
            onChange();
    };
    return ProviderSubscription(this, &p, id);
}

void ProviderContainer::removeListener(const ProviderBase* p, int id)
{
    if (_disposing)
        return;
    auto orphans = _orphanListeners.find(p);
    if (orphans != _orphanListeners.end())
        orphans->second.erase(id);
    auto it = _elements.find(p);
    if (it == _elements.end())
        return;
    it->second->listeners.erase(id);
    maybeAutoDispose(it->second.get());
}

void ProviderContainer::invalidate(const ProviderBase& p)
{
    auto it = _elements.find(&p);
    if (it != _elements.end())
        it->second->invalidate(false);
}

void ProviderContainer::dispose(Element* e)
{
    auto it = _elements.find(&e->provider);
    if (it == _elements.end())
        return;
    std::unique_ptr<Element> owned = std::move(it->second);
    _elements.erase(it);
    QObject::disconnect(owned->notifierConnection);
    owned->runDisposers();
    owned->clearDependencies();
    auto deps = owned->dependents;
    for (Element* d : deps) {
        d->dependencies.erase(owned.get());
        d->invalidate(true);
    }
    // Listeners re-read and so build a fresh element, which takes them over.
    if (owned->listeners.empty())
        return;
    auto& orphans = _orphanListeners[&owned->provider];
    orphans = std::move(owned->listeners);
    std::vector<std::function<void()>> calls;
    for (auto& [id, fn] : orphans)
        calls.push_back(fn);
    for (auto& fn : calls)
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
    std::vector<Element*> shop;
    for (auto& [p, e] : _elements)
        if (p->options().lifetime == Lifetime::shop)
            shop.push_back(e.get());
    for (Element* e : shop) {
        // An earlier disposal may already have taken it with it.
        auto alive = std::any_of(_elements.begin(), _elements.end(), [e](auto& kv) { return kv.second.get() == e; });
        if (alive)
            dispose(e);
    }
    emit shopDataDropped();
}
