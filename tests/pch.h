// Precompiled for every test: Qt Test, the widgets, coroutine and JSON headers almost every test
// pulls in, the fake server most of them use, and the application's window, session and providers
// that the screen tests all build on.
#pragma once

#include <QApplication>
#include <QCoroTask>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWidget>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>

#include "app/main_app.h"
#include "app/navigator.h"
#include "app/snack_bar.h"
#include "controllers/auth_controller.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_text_field.h"
#include "providers/auth_providers.h"
#include "providers/core_providers.h"
#include "providers/offline_providers.h"
#include "support/await.h"
#include "support/captura.h"
#include "support/fake_api_server.h"
