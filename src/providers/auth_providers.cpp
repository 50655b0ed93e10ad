/*
 * Creates the services of the sign-in and the controller of the session, all with app lifetime.
 * The repository and the Google service both draw on the shared API client, while the controller
 * receives the container itself and can look up other providers there.
 */
#include "providers/auth_providers.h"

#include "providers/core_providers.h"

// The return type is spelled out because the provider is declared for the UrlOpener base, while
// the object made here is a DesktopUrlOpener.
const Provider<UrlOpener> urlOpenerProvider(
    "urlOpenerProvider", [](Ref&) -> std::shared_ptr<UrlOpener> { return std::make_shared<DesktopUrlOpener>(); },
    {.lifetime = Lifetime::app});

const Provider<DeepLinkService> deepLinkServiceProvider(
    "deepLinkServiceProvider", [](Ref&) { return std::make_shared<DeepLinkService>(); }, {.lifetime = Lifetime::app});

const Provider<AuthRepository> authRepositoryProvider(
    "authRepositoryProvider",
    [](Ref& ref) {
        // The API service and the repository get the same client, so both act on one instance.
        auto client = ref.watch(apiClientProvider);
        return std::make_shared<AuthRepository>(std::make_shared<AuthApiService>(client), client,
                                                ref.watch(secureStorageServiceProvider));
    },
    {.lifetime = Lifetime::app});

const Provider<GoogleAuthService> googleAuthServiceProvider(
    "googleAuthServiceProvider",
    [](Ref& ref) {
        // The base URL is handed over once, when the service is built.
        return std::make_shared<GoogleAuthService>(ref.watch(apiClientProvider)->settings().baseUrl,
                                                   ref.watch(urlOpenerProvider), ref.watch(deepLinkServiceProvider));
    },
    {.lifetime = Lifetime::app});

const Provider<PendingTenantSelectionNotifier> pendingTenantSelectionProvider(
    "pendingTenantSelectionProvider", [](Ref&) { return std::make_shared<PendingTenantSelectionNotifier>(); },
    {.lifetime = Lifetime::app});

const Provider<AuthController> authControllerProvider(
    "authControllerProvider", [](Ref& ref) { return std::make_shared<AuthController>(ref.container()); },
    {.lifetime = Lifetime::app});
