// The three banners of the product itself, shown when the backend has none or cannot be reached.
// Their pictures are made by tools/make-hero-banners.sh from the SVGs beside them.
import own1 from '../../../assets/hero/own-1.jpg?url';
import own2 from '../../../assets/hero/own-2.jpg?url';
import own3 from '../../../assets/hero/own-3.jpg?url';
import { WEBSITE_URL } from '../../shell/session/config';
import type { HomeBanner } from './bannerRules';

/** The pictures are 960 by 704. */
export const BUILT_IN_RATIO = 960 / 704;

function builtIn(key: string, title: string, imageUrl: string): HomeBanner {
  return {
    key,
    id: null,
    imageUrl,
    title,
    subtitle: null,
    linkType: 'url',
    linkTarget: WEBSITE_URL,
    storeLinks: {},
    ratio: BUILT_IN_RATIO,
    // The words are in the pictures; the title only names the banner for assistive technology.
    showText: false,
  };
}

export const BUILT_IN_BANNERS: readonly HomeBanner[] = [
  builtIn('own-1', 'Learn, excel and achieve with Mentorvale', own1),
  builtIn('own-2', 'Study anywhere, anytime with Mentorvale', own2),
  builtIn('own-3', 'A focused mind is a factory of unstoppable results', own3),
];
