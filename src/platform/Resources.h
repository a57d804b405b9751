#pragma once
// Registers the pictures compiled into the platform library (":/icons/...").
namespace resources {
void init();
}
