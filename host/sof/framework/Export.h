#pragma once

#define CORVID_API __attribute__((visibility("default")))
