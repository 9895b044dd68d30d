#pragma once

#include "screens/simple_form_generator/gen_control.h"

namespace neska {

// The sample charts and progress bars of the chart examples screen, each a new control with its
// own fixed data.
class ChartExample {
public:
    static GenControlPtr lineChartExample();
    static GenControlPtr rightAlignedChartExample();
    // Written directly as a map, its colours as decimal texts.
    static GenControlPtr lineChartExample2();
    static GenControlPtr basicPieChartExample();
    static GenControlPtr complexPieChartExample();
    static GenControlPtr donutChartExample();
    static GenControlPtr progressBarSmallExample();
    static GenControlPtr progressBarWithCustomColorsExample();
};

}  // namespace neska
