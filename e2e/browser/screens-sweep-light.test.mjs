// Every screen of the side navigation, Home's tools and the Profile tab's rows in the light theme,
// at the desktop window's default and smallest sizes (the steps say what is checked).
import { sweepScreens } from './sweepSteps.mjs';

sweepScreens('light');
