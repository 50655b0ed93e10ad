#pragma once

// A small state container: providers are named recipes built lazily by a ProviderContainer,
// kept until invalidated, rebuilt when something they watch changes, and overridable in tests.

#include "core/state/async_value.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QCoroTask>

#include <any>
#include <chrono>
#include <coroutine>
#include <stdexcept>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class ProviderContainer;
class ProviderBase;
class Element;

// Base of every object that screens observe: emits changed() when its state moves.
class Notifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
signals:
    void changed();
};

// A notifier that holds one AsyncValue<T>.
template <class T>
class AsyncNotifier : public Notifier {
public:
    const AsyncValue<T>& state() const { return _state; }

protected:
    void setState(AsyncValue<T> s)
    {
        _state = std::move(s);
        emit changed();
    }

private:
    AsyncValue<T> _state = AsyncValue<T>::loading();
};

// What a load or a Ref sees once its provider was disposed (sign-out, auto-dispose, container gone).
class ProviderDisposed : public std::runtime_error {
public:
    ProviderDisposed() : std::runtime_error("La carga se canceló.") {}
};

// Awaits the next changed() (or destruction) of a notifier. Resumes from the event loop, so the
// awaiting coroutine never runs inside the container's own bookkeeping.
struct NextChange {
    QPointer<Notifier> notifier;
    bool await_ready() const noexcept { return notifier.isNull(); }
    void await_suspend(std::coroutine_handle<> waiting);
    void await_resume() const noexcept {}
};

// How a failed load is retried: the delay before retry number `retryCount` (0-based), or none to give up.
using RetryPolicy = std::function<std::optional<std::chrono::milliseconds>(int retryCount, std::exception_ptr)>;

// Up to 10 retries, 200 ms doubling up to 6.4 s. An answer of the wrong shape (FormatoError) is
// a fault of the program or the server, which asking again does not mend: no retry.
std::optional<std::chrono::milliseconds> defaultRetry(int retryCount, std::exception_ptr error);
// No retry at all.
std::optional<std::chrono::milliseconds> noRetry(int retryCount, std::exception_ptr error);

enum class Lifetime {
    // Holds one shop's data: dropped when the signed-in user or business changes or signs out.
    shop,
    // Holds nothing of a shop (the HTTP client, the session), or follows the session by itself
    // (the owner's local database): not dropped with a shop's data.
    app,
};

struct ProviderOptions {
    Lifetime lifetime = Lifetime::shop;
    bool autoDispose = false;       // released when nothing watches or listens to it
    RetryPolicy retry = defaultRetry; // future providers only
};

// What a builder gets. An asynchronous builder may keep using it after its element was
// disposed: every call then throws ProviderDisposed instead of touching freed memory.
class Ref {
public:
    Ref(ProviderContainer& c, Element& e);

    template <class P>
    auto watch(const P& provider);
    template <class P>
    auto read(const P& provider);
    void onDispose(std::function<void()> fn);
    ProviderContainer& container();

private:
    Element& element();

    ProviderContainer& _container;
    Element& _element;
    std::shared_ptr<bool> _alive;
};

// One built provider inside one container.
class Element {
public:
    Element(ProviderContainer& c, const ProviderBase& p) : container(c), provider(p) {}
    virtual ~Element();
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;

    // Builds the value when there is none. May throw (the builder's failure).
    virtual void ensureBuilt() = 0;
    // Drops the value (a later read builds it again); future elements reload in place instead.
    virtual void invalidate(bool dependencyChanged) = 0;
    virtual std::shared_ptr<void> value() const = 0;
    virtual bool built() const = 0;
    // Cuts the element from its value before disposal: nothing it started may call back into it.
    virtual void detach() { QObject::disconnect(notifierConnection); }

    void runDisposers();
    void notifyListeners();
    void attachNotifier(Notifier* n);
    // A rebuild keeps the old dependencies alive until the new ones are known, so an
    // auto-disposed dependency that is watched again is not thrown away in between.
    std::vector<const ProviderBase*> beginRebuild();
    void endRebuild(const std::vector<const ProviderBase*>& previous);

    ProviderContainer& container;
    const ProviderBase& provider;
    std::set<Element*> dependencies;
    std::set<Element*> dependents;
    std::vector<std::function<void()>> disposers;
    std::map<int, std::function<void()>> listeners;
    QMetaObject::Connection notifierConnection;
    // False once destroyed; lets callbacks and Refs notice that the element is gone.
    const std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

class ProviderBase {
public:
    ProviderBase(const char* name, ProviderOptions options) : _name(name), _options(std::move(options)) {}
    virtual ~ProviderBase() = default;
    ProviderBase(const ProviderBase&) = delete;
    ProviderBase& operator=(const ProviderBase&) = delete;

    const char* name() const { return _name; }
    const ProviderOptions& options() const { return _options; }
    virtual std::unique_ptr<Element> createElement(ProviderContainer& c, const std::any* override) const = 0;

private:
    const char* _name;
    ProviderOptions _options;
};

// ---- plain providers: an object built once -------------------------------------------------

template <class T>
class Provider : public ProviderBase {
public:
    using Value = std::shared_ptr<T>;
    using Builder = std::function<std::shared_ptr<T>(Ref&)>;

    Provider(const char* name, Builder builder, ProviderOptions options = {})
        : ProviderBase(name, std::move(options)), _builder(std::move(builder))
    {
    }

    std::unique_ptr<Element> createElement(ProviderContainer& c, const std::any* override) const override;

    static std::shared_ptr<T> cast(const std::shared_ptr<void>& v) { return std::static_pointer_cast<T>(v); }

private:
    Builder _builder;
};

template <class T>
class ObjectElement : public Element {
public:
    ObjectElement(ProviderContainer& c, const ProviderBase& p, typename Provider<T>::Builder b)
        : Element(c, p), _builder(std::move(b))
    {
    }

    void ensureBuilt() override
    {
        if (_value)
            return;
        const auto previous = beginRebuild();
        try {
            Ref ref(container, *this);
            _value = _builder(ref);
        } catch (...) {
            // A failed build leaves nothing behind: no pending clean-up, no dependency.
            runDisposers();
            auto partial = beginRebuild();
            partial.insert(partial.end(), previous.begin(), previous.end());
            endRebuild(partial);
            throw;
        }
        endRebuild(previous);
        if constexpr (std::is_base_of_v<Notifier, T>)
            attachNotifier(_value.get());
    }
    void invalidate(bool) override
    {
        if (!_value)
            return;
        QObject::disconnect(notifierConnection);
        runDisposers();
        _value.reset();
        notifyListeners();
    }
    std::shared_ptr<void> value() const override { return _value; }
    bool built() const override { return _value != nullptr; }

private:
    typename Provider<T>::Builder _builder;
    std::shared_ptr<T> _value;
};

template <class T>
std::unique_ptr<Element> Provider<T>::createElement(ProviderContainer& c, const std::any* override) const
{
    auto builder = override ? std::any_cast<Builder>(*override) : _builder;
    return std::make_unique<ObjectElement<T>>(c, *this, std::move(builder));
}

// ---- future providers: an asynchronous load observed through FutureValue<T> --------------------

template <class T>
class FutureValue : public AsyncNotifier<T> {
public:
    using Builder = std::function<QCoro::Task<T>(Ref&)>;

    FutureValue(Element& e, Builder b, RetryPolicy retry)
        : _element(&e), _builder(std::move(b)), _retry(std::move(retry))
    {
    }

    // Starts a load. keepPrevious: an invalidation or refresh shows the old value meanwhile.
    void load(bool keepPrevious)
    {
        ++_generation;
        _retryCount = 0;
        this->setState(keepPrevious ? this->state().reloading() : AsyncValue<T>::loading());
        run(_generation);
    }

    // The element is being disposed: loads in flight and pending retries are dropped. Wakes
    // whoever awaits future(), which then settles with ProviderDisposed.
    void detach()
    {
        if (!_element)
            return;
        _element = nullptr;
        ++_generation;
        if (this->state().isLoading)
            emit this->changed();
    }
    bool isDetached() const { return _element == nullptr; }

    // Resolves when the current load (with its retries) has settled.
    QCoro::Task<AsyncValue<T>> future()
    {
        QPointer<FutureValue> self(this);
        while (self && self->state().isLoading && !self->isDetached()) {
            // A named awaiter: GCC 12 destroys braced temporaries inside co_await twice.
            NextChange next{self.data()};
            co_await next;
        }
        if (!self)
            co_return AsyncValue<T>::failure(std::make_exception_ptr(ProviderDisposed()));
        if (self->state().isLoading)
            co_return AsyncValue<T>::failure(std::make_exception_ptr(ProviderDisposed()), self->state().value);
        co_return self->state();
    }

private:
    QCoro::Task<void> runTask(int generation)
    {
        QPointer<FutureValue> self(this);
        Element* element = _element;
        if (!element)
            co_return;
        // The builder's coroutine refers to its closure; this copy lives as long as this frame,
        // even when the FutureValue is destroyed while the load is in flight.
        auto builder = _builder;
        std::exception_ptr failure;
        std::optional<T> result;
        try {
            Ref ref(element->container, *element);
            const auto previous = element->beginRebuild();
            std::optional<QCoro::Task<T>> task;
            try {
                task.emplace(builder(ref)); // runs up to the builder's first suspension
            } catch (...) {
                element->endRebuild(previous);
                throw;
            }
            element->endRebuild(previous);
            element = nullptr; // may be freed from here on; Ref guards itself
            result = co_await std::move(*task);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self || generation != _generation)
            co_return; // a newer load took over, or the element or container dropped us
        if (!failure) {
            this->setState(AsyncValue<T>::data(std::move(*result)));
            co_return;
        }
        auto delay = _retry ? _retry(_retryCount, failure) : std::nullopt;
        if (!delay) {
            this->setState(AsyncValue<T>::failure(failure, this->state().value));
            co_return;
        }
        ++_retryCount;
        QTimer::singleShot(*delay, this, [this, generation] {
            if (generation == _generation)
                run(generation);
        });
    }
    void run(int generation) { runTask(generation); }

    Element* _element;
    Builder _builder;
    RetryPolicy _retry;
    int _generation = 0;
    int _retryCount = 0;
};

template <class T>
class FutureProvider : public ProviderBase {
public:
    using Value = std::shared_ptr<FutureValue<T>>;
    using Builder = typename FutureValue<T>::Builder;

    FutureProvider(const char* name, Builder builder, ProviderOptions options = {})
        : ProviderBase(name, std::move(options)), _builder(std::move(builder))
    {
    }

    std::unique_ptr<Element> createElement(ProviderContainer& c, const std::any* override) const override;

    static Value cast(const std::shared_ptr<void>& v) { return std::static_pointer_cast<FutureValue<T>>(v); }

private:
    Builder _builder;
};

template <class T>
class FutureElement : public Element {
public:
    FutureElement(ProviderContainer& c, const ProviderBase& p, typename FutureValue<T>::Builder b)
        : Element(c, p), _builder(std::move(b))
    {
    }

    void ensureBuilt() override
    {
        if (_value)
            return;
        _value = std::make_shared<FutureValue<T>>(*this, _builder, provider.options().retry);
        // Connected after the first load starts: creating the element is not a change to report.
        _value->load(false);
        attachNotifier(_value.get());
    }
    void invalidate(bool dependencyChanged) override
    {
        if (!_value)
            return;
        runDisposers();
        _value->load(!dependencyChanged);
    }
    std::shared_ptr<void> value() const override { return _value; }
    bool built() const override { return _value != nullptr; }
    void detach() override
    {
        Element::detach();
        if (_value)
            _value->detach();
    }
    // Whoever still holds the FutureValue must not reach this element through it.
    ~FutureElement() override { detach(); }

private:
    typename FutureValue<T>::Builder _builder;
    std::shared_ptr<FutureValue<T>> _value;
};

template <class T>
std::unique_ptr<Element> FutureProvider<T>::createElement(ProviderContainer& c, const std::any* override) const
{
    auto builder = override ? std::any_cast<Builder>(*override) : _builder;
    return std::make_unique<FutureElement<T>>(c, *this, std::move(builder));
}

// ---- families: one provider per argument -------------------------------------------------------

template <class P, class Arg>
class Family {
public:
    template <class Fn>
    Family(const char* name, Fn builder, ProviderOptions options = {})
        : _name(name), _options(std::move(options)), _make([builder](const Arg& arg) {
              return [builder, arg](Ref& ref) { return builder(ref, arg); };
          })
    {
    }

    const P& operator()(const Arg& arg) const
    {
        auto it = _members.find(arg);
        if (it == _members.end())
            it = _members.emplace(arg, std::make_unique<P>(_name, _make(arg), _options)).first;
        return *it->second;
    }

private:
    const char* _name;
    ProviderOptions _options;
    std::function<typename P::Builder(const Arg&)> _make;
    mutable std::map<Arg, std::unique_ptr<P>> _members;
};

// ---- the container ------------------------------------------------------------------------------

class ProviderSubscription;

class ProviderContainer : public QObject {
    Q_OBJECT
public:
    ProviderContainer() = default;
    ~ProviderContainer() override;

    template <class T>
    std::shared_ptr<T> read(const Provider<T>& p)
    {
        return Provider<T>::cast(element(p).value());
    }
    template <class T>
    std::shared_ptr<FutureValue<T>> read(const FutureProvider<T>& p)
    {
        return FutureProvider<T>::cast(element(p).value());
    }

    // Calls onChange whenever the provider's value is replaced or its notifier reports a change,
    // until the subscription is closed or `context` (when given) is destroyed. The provider is
    // built at once; a builder's failure propagates.
    ProviderSubscription listen(const ProviderBase& p, QObject* context, std::function<void()> onChange);

    // Invalidation: dependants are rebuilt; a future provider reloads keeping its previous value.
    void invalidate(const ProviderBase& p);
    void refresh(const ProviderBase& p) { invalidate(p); }

    // Tests: must be called before the provider is first read.
    template <class T>
    void overrideWith(const Provider<T>& p, typename Provider<T>::Builder b) { _overrides[&p] = std::any(std::move(b)); }
    template <class T>
    void overrideWithValue(const Provider<T>& p, std::shared_ptr<T> v)
    {
        overrideWith(p, typename Provider<T>::Builder([v](Ref&) { return v; }));
    }
    template <class T>
    void overrideWith(const FutureProvider<T>& p, typename FutureProvider<T>::Builder b) { _overrides[&p] = std::any(std::move(b)); }
    template <class T>
    void overrideWithValue(const FutureProvider<T>& p, T v)
    {
        overrideWith(p, typename FutureProvider<T>::Builder([v](Ref&) -> QCoro::Task<T> { co_return v; }));
    }

    // Drops every provider that holds a shop's data (sign-out, another user or business): their
    // clean-ups run, dependants rebuild, listeners are told and follow to the next element.
    void dropShopData();

    bool isAlive(const ProviderBase& p) const { return _elements.count(&p) > 0; }

    // Internal, for Ref and Element.
    Element& element(const ProviderBase& p);
    Element* existing(const ProviderBase* p) const;
    void dispose(Element* e);
    void maybeAutoDispose(Element* e);
    void removeListener(const ProviderBase* p, int id);

signals:
    // Emitted after dropShopData.
    void shopDataDropped();

private:
    void disposeAll(const std::vector<const ProviderBase*>& providers);
    bool hasListener(const ProviderBase* p, int id) const;

    std::map<const ProviderBase*, std::unique_ptr<Element>> _elements;
    std::map<const ProviderBase*, std::any> _overrides;
    std::map<const ProviderBase*, std::map<int, std::function<void()>>> _orphanListeners;
    std::map<int, QMetaObject::Connection> _contextWatches;
    int _nextListener = 1;
    bool _disposing = false;
};

// Ends its listener when destroyed or closed; harmless once the container is gone.
class ProviderSubscription {
public:
    ProviderSubscription() = default;
    ProviderSubscription(ProviderContainer* c, const ProviderBase* p, int id) : _c(c), _p(p), _id(id) {}
    ProviderSubscription(ProviderSubscription&& o) noexcept { *this = std::move(o); }
    ProviderSubscription& operator=(ProviderSubscription&& o) noexcept;
    ~ProviderSubscription() { close(); }
    void close();
    bool isActive() const { return _c && _id; }

private:
    QPointer<ProviderContainer> _c;
    const ProviderBase* _p = nullptr;
    int _id = 0;
};

template <class P>
auto Ref::watch(const P& provider)
{
    Element& self = element();
    Element& dep = _container.element(provider);
    if (*_alive && &dep != &self) {
        dep.dependents.insert(&self);
        self.dependencies.insert(&dep);
    }
    return P::cast(dep.value());
}

template <class P>
auto Ref::read(const P& provider)
{
    element();
    return P::cast(_container.element(provider).value());
}
