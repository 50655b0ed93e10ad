// Precompiled for every source of the application library: the Qt, coroutine and JSON headers
// almost every file pulls in.
#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QList>
#include <QObject>
#include <QPainter>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>

#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>

// The theme, navigation, formatting and session headers most screens share.
#include "app/navigator.h"
#include "app/snack_bar.h"
#include "controllers/auth_controller.h"
#include "core/formato/formato.h"
#include "core/navigation/app_scaffold.h"
#include "core/navigation/barra_de_titulo.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icon.h"
#include "core/widgets/accion_ocupada.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/lista_de_filas.h"
#include "core/widgets/tono.h"
#include "core/widgets/vista_de_datos.h"
#include "models/lectura_json.h"
#include "providers/auth_providers.h"
#include "providers/core_providers.h"
