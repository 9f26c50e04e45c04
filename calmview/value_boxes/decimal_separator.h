#pragma once

// The decimal separator of the user's locale, as numbers are typed and shown.
char DecimalSeparator();
