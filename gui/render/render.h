#pragma once
// Printing and chart rendering on Qt for the core's abstract canvas.
