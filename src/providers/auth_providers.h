#pragma once

#include "controllers/auth_controller.h"
#include "core/state/provider.h"
#include "services/auth_repository.h"
#include "services/deep_link_service.h"
#include "services/google_auth_service.h"
#include "services/url_opener.h"

// The user's browser (tests override it with a recorder).
extern const Provider<UrlOpener> urlOpenerProvider;
// The loopback listener of the browser sign-in, one per run; start-up calls initialize().
extern const Provider<DeepLinkService> deepLinkServiceProvider;
extern const Provider<AuthRepository> authRepositoryProvider;
extern const Provider<GoogleAuthService> googleAuthServiceProvider;
extern const Provider<PendingTenantSelectionNotifier> pendingTenantSelectionProvider;
// The session state every signed-in screen watches.
extern const Provider<AuthController> authControllerProvider;
