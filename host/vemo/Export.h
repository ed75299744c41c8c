#pragma once

#define VEMO_API __attribute__((visibility("default")))
