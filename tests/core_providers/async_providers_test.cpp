#include "core/providers/providers.h"

#include <gtest/gtest.h>
