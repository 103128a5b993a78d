import { carPhotoAsset, carPhotoCredit, type ImageAsset, type PhotoCredit } from './imageAssets';
import type { Tier } from './countries';

export type CarType = 'sedan' | 'hatch' | 'van' | 'classic' | 'suv' | 'pickup' | 'sports' | 'super';

export type CarCountry =
  | 'Japan'
  | 'Germany'
  | 'United States'
  | 'United Kingdom'
  | 'Italy'
  | 'South Korea'
  | 'France'
  | 'Sweden';

export interface CarRecord {
  /** Lower-case key with hyphens, also the photo's file name. */
  readonly id: string;
  /** Make and model as shown. */
  readonly name: string;
  readonly make: string;
  /** The maker's home country. */
  readonly country: CarCountry;
  /** Year the model was first built. */
  readonly since: number;
  readonly type: CarType;
  readonly tier: Tier;
  readonly fact: string;
  /** The photo; missing when the build was made without it (photos are an optional part of the asset set). */
  readonly image?: ImageAsset;
  /** Present exactly when `image` is: a photo is never shipped without its credit. */
  readonly credit?: PhotoCredit;
}

interface MakeGroup {
  readonly make: string;
  readonly country: CarCountry;
  readonly cars: readonly Omit<CarRecord, 'make' | 'country' | 'image' | 'credit'>[];
}

// In table order: the credits list follows it, and the first car is the fallback picture.
const MAKES: readonly MakeGroup[] = [
  {
    make: 'Toyota',
    country: 'Japan',
    cars: [
      { id: 'toyota-camry', name: 'Toyota Camry', type: 'sedan', since: 1982, tier: 1, fact: 'One of the most common cars on Nigerian roads.' },
      { id: 'toyota-corolla', name: 'Toyota Corolla', type: 'sedan', since: 1966, tier: 1, fact: 'The best-selling car name in the world, with over 50 million sold.' },
      { id: 'toyota-highlander', name: 'Toyota Highlander', type: 'suv', since: 2000, tier: 1, fact: 'A three-row family SUV that first shared its base with the Camry.' },
      { id: 'toyota-sienna', name: 'Toyota Sienna', type: 'van', since: 1997, tier: 1, fact: 'A family minivan that Toyota designed for North America.' },
      { id: 'toyota-rav4', name: 'Toyota RAV4', type: 'suv', since: 1994, tier: 1, fact: "One of the first small SUVs built on a car's base rather than a truck's." },
      { id: 'toyota-venza', name: 'Toyota Venza', type: 'suv', since: 2008, tier: 2, fact: 'A crossover first built in Kentucky, in the United States.' },
      { id: 'toyota-land-cruiser', name: 'Toyota Land Cruiser', type: 'suv', since: 1951, tier: 1, fact: "Toyota's longest-running model, built since 1951." },
      { id: 'toyota-land-cruiser-prado', name: 'Toyota Land Cruiser Prado', type: 'suv', since: 1990, tier: 2, fact: 'A lighter, smaller member of the Land Cruiser family.' },
      { id: 'toyota-hilux', name: 'Toyota Hilux', type: 'pickup', since: 1968, tier: 1, fact: 'A pickup known around the world for its toughness.' },
      { id: 'toyota-hiace', name: 'Toyota HiAce', type: 'van', since: 1967, tier: 1, fact: "The van behind many of Nigeria's commercial buses." },
      { id: 'toyota-4runner', name: 'Toyota 4Runner', type: 'suv', since: 1984, tier: 2, fact: 'An SUV that began as a Hilux pickup with a covered back.' },
      { id: 'toyota-avalon', name: 'Toyota Avalon', type: 'sedan', since: 1994, tier: 2, fact: "Toyota's large sedan, built in Kentucky, in the United States." },
      { id: 'toyota-yaris', name: 'Toyota Yaris', type: 'hatch', since: 1999, tier: 2, fact: 'A small city car, sold in Japan at first as the Vitz.' },
      { id: 'toyota-tacoma', name: 'Toyota Tacoma', type: 'pickup', since: 1995, tier: 3, fact: 'A mid-size pickup made for the North American market.' },
      { id: 'toyota-tundra', name: 'Toyota Tundra', type: 'pickup', since: 1999, tier: 3, fact: "Toyota's full-size pickup, built in Texas." },
      { id: 'toyota-prius', name: 'Toyota Prius', type: 'hatch', since: 1997, tier: 2, fact: 'The first mass-produced hybrid car, running on petrol and electricity.' },
      { id: 'toyota-supra', name: 'Toyota Supra', type: 'sports', since: 1978, tier: 2, fact: 'A sports car whose latest version shares its engine with a BMW.' },
    ],
  },
  {
    make: 'Lexus',
    country: 'Japan',
    cars: [
      { id: 'lexus-rx', name: 'Lexus RX', type: 'suv', since: 1998, tier: 1, fact: 'One of the first luxury crossover SUVs.' },
      { id: 'lexus-lx', name: 'Lexus LX', type: 'suv', since: 1995, tier: 2, fact: 'A luxury SUV built on the Toyota Land Cruiser.' },
      { id: 'lexus-gx', name: 'Lexus GX', type: 'suv', since: 2002, tier: 2, fact: 'A luxury SUV built on the Toyota Land Cruiser Prado.' },
      { id: 'lexus-es', name: 'Lexus ES', type: 'sedan', since: 1989, tier: 2, fact: 'A comfortable luxury sedan related to the Toyota Camry.' },
      { id: 'lexus-is', name: 'Lexus IS', type: 'sedan', since: 1998, tier: 3, fact: 'A compact sports sedan, sold in Japan at first as the Toyota Altezza.' },
    ],
  },
  {
    make: 'Honda',
    country: 'Japan',
    cars: [
      { id: 'honda-accord', name: 'Honda Accord', type: 'sedan', since: 1976, tier: 1, fact: 'The first Japanese car built in the United States, from 1982.' },
      { id: 'honda-civic', name: 'Honda Civic', type: 'sedan', since: 1972, tier: 1, fact: "A small car that grew into one of Honda's best-sellers worldwide." },
      { id: 'honda-cr-v', name: 'Honda CR-V', type: 'suv', since: 1995, tier: 1, fact: "Honda's compact SUV; CR-V stands for Comfortable Runabout Vehicle." },
      { id: 'honda-pilot', name: 'Honda Pilot', type: 'suv', since: 2002, tier: 2, fact: 'A three-row family SUV built by Honda in the United States.' },
      { id: 'honda-odyssey', name: 'Honda Odyssey', type: 'van', since: 1994, tier: 2, fact: 'A family minivan with sliding doors on both sides.' },
    ],
  },
  {
    make: 'Nissan',
    country: 'Japan',
    cars: [
      { id: 'nissan-altima', name: 'Nissan Altima', type: 'sedan', since: 1992, tier: 2, fact: 'A mid-size sedan built mostly in the United States.' },
      { id: 'nissan-pathfinder', name: 'Nissan Pathfinder', type: 'suv', since: 1985, tier: 2, fact: "An SUV that started out on Nissan's pickup truck base." },
      { id: 'nissan-patrol', name: 'Nissan Patrol', type: 'suv', since: 1951, tier: 2, fact: 'A tough off-roader, popular for desert driving in the Middle East.' },
      { id: 'nissan-sentra', name: 'Nissan Sentra', type: 'sedan', since: 1982, tier: 3, fact: 'A compact sedan also sold as the Nissan Sunny or Sylphy.' },
      { id: 'nissan-gt-r', name: 'Nissan GT-R', type: 'sports', since: 2007, tier: 2, fact: 'A sports car nicknamed Godzilla.' },
    ],
  },
  {
    make: 'Mitsubishi',
    country: 'Japan',
    cars: [
      { id: 'mitsubishi-pajero', name: 'Mitsubishi Pajero', type: 'suv', since: 1982, tier: 2, fact: 'The car with the most wins of the Dakar Rally.' },
      { id: 'mitsubishi-l200', name: 'Mitsubishi L200', type: 'pickup', since: 1978, tier: 3, fact: 'A pickup sold in some countries as the Triton.' },
    ],
  },
  {
    make: 'Mazda',
    country: 'Japan',
    cars: [
      { id: 'mazda-mx-5', name: 'Mazda MX-5', type: 'sports', since: 1989, tier: 3, fact: 'The best-selling two-seat sports car in history.' },
      { id: 'mazda-cx-5', name: 'Mazda CX-5', type: 'suv', since: 2012, tier: 3, fact: 'The first Mazda built with its full set of SkyActiv fuel-saving technology.' },
    ],
  },
  {
    make: 'Suzuki',
    country: 'Japan',
    cars: [
      { id: 'suzuki-swift', name: 'Suzuki Swift', type: 'hatch', since: 2000, tier: 3, fact: 'A small hatchback also built in India by Maruti Suzuki.' },
    ],
  },
  {
    make: 'Hyundai',
    country: 'South Korea',
    cars: [
      { id: 'hyundai-elantra', name: 'Hyundai Elantra', type: 'sedan', since: 1990, tier: 1, fact: "Hyundai's compact sedan, sold in Korea as the Avante." },
      { id: 'hyundai-sonata', name: 'Hyundai Sonata', type: 'sedan', since: 1985, tier: 2, fact: "Hyundai's mid-size sedan, one of its longest-running names." },
      { id: 'hyundai-santa-fe', name: 'Hyundai Santa Fe', type: 'suv', since: 2000, tier: 2, fact: 'Named after the city of Santa Fe in New Mexico, in the United States.' },
      { id: 'hyundai-tucson', name: 'Hyundai Tucson', type: 'suv', since: 2004, tier: 2, fact: 'Named after the city of Tucson in Arizona, in the United States.' },
    ],
  },
  {
    make: 'Kia',
    country: 'South Korea',
    cars: [
      { id: 'kia-rio', name: 'Kia Rio', type: 'hatch', since: 2000, tier: 2, fact: 'A small car sold both as a sedan and as a hatchback.' },
      { id: 'kia-sportage', name: 'Kia Sportage', type: 'suv', since: 1993, tier: 2, fact: "Kia's first SUV, launched in 1993." },
      { id: 'kia-sorento', name: 'Kia Sorento', type: 'suv', since: 2002, tier: 3, fact: 'A mid-size SUV, bigger than the Sportage, with up to seven seats.' },
      { id: 'kia-picanto', name: 'Kia Picanto', type: 'hatch', since: 2004, tier: 3, fact: "Kia's smallest car, sold in Korea as the Morning." },
    ],
  },
  {
    make: 'Peugeot',
    country: 'France',
    cars: [
      { id: 'peugeot-406', name: 'Peugeot 406', type: 'sedan', since: 1995, tier: 1, fact: 'A French sedan that was a favourite family car and taxi in Nigeria.' },
      { id: 'peugeot-504', name: 'Peugeot 504', type: 'sedan', since: 1968, tier: 2, fact: 'Once assembled in Kaduna and famous on Nigerian roads.' },
      { id: 'peugeot-3008', name: 'Peugeot 3008', type: 'suv', since: 2008, tier: 3, fact: 'Named European Car of the Year for 2017.' },
      { id: 'peugeot-508', name: 'Peugeot 508', type: 'sedan', since: 2010, tier: 3, fact: "Peugeot's large sedan, which replaced the 407 and the 607." },
    ],
  },
  {
    make: 'Citroën',
    country: 'France',
    cars: [
      { id: 'citroen-2cv', name: 'Citroën 2CV', type: 'classic', since: 1948, tier: 3, fact: 'Designed to carry two farmers and their goods across a muddy field.' },
    ],
  },
  {
    make: 'Renault',
    country: 'France',
    cars: [
      { id: 'renault-clio', name: 'Renault Clio', type: 'hatch', since: 1990, tier: 3, fact: 'Named European Car of the Year in 1991 and again in 2006.' },
    ],
  },
  {
    make: 'Fiat',
    country: 'Italy',
    cars: [
      { id: 'fiat-500', name: 'Fiat 500', type: 'hatch', since: 2007, tier: 2, fact: 'A modern take on the tiny Fiat 500 of 1957.' },
    ],
  },
  {
    make: 'Ferrari',
    country: 'Italy',
    cars: [
      { id: 'ferrari-f40', name: 'Ferrari F40', type: 'super', since: 1987, tier: 3, fact: 'The last Ferrari approved by Enzo Ferrari himself.' },
      { id: 'ferrari-488', name: 'Ferrari 488', type: 'super', since: 2015, tier: 3, fact: 'Named after the size of one cylinder: about 488 cubic centimetres.' },
      { id: 'ferrari-laferrari', name: 'Ferrari LaFerrari', type: 'super', since: 2013, tier: 3, fact: "Ferrari's first hybrid road car; only 499 coupés were made." },
    ],
  },
  {
    make: 'Lamborghini',
    country: 'Italy',
    cars: [
      { id: 'lamborghini-aventador', name: 'Lamborghini Aventador', type: 'super', since: 2011, tier: 2, fact: 'Named after a famous Spanish fighting bull.' },
      { id: 'lamborghini-urus', name: 'Lamborghini Urus', type: 'suv', since: 2018, tier: 2, fact: "Lamborghini's SUV, named after an ancient wild ox." },
      { id: 'lamborghini-huracan', name: 'Lamborghini Huracán', type: 'super', since: 2014, tier: 3, fact: 'Named after a brave Spanish fighting bull of 1879.' },
      { id: 'lamborghini-countach', name: 'Lamborghini Countach', type: 'super', since: 1974, tier: 3, fact: 'A wedge-shaped supercar whose poster hung on many bedroom walls.' },
    ],
  },
  {
    make: 'Maserati',
    country: 'Italy',
    cars: [
      { id: 'maserati-ghibli', name: 'Maserati Ghibli', type: 'sedan', since: 2013, tier: 3, fact: 'Named after a hot, dry desert wind of Libya.' },
    ],
  },
  {
    make: 'Mercedes-Benz',
    country: 'Germany',
    cars: [
      { id: 'mercedes-benz-g-class', name: 'Mercedes-Benz G-Class', type: 'suv', since: 1979, tier: 1, fact: 'An off-roader built in Graz, Austria, since 1979.' },
      { id: 'mercedes-benz-c-class', name: 'Mercedes-Benz C-Class', type: 'sedan', since: 1993, tier: 1, fact: 'The compact Mercedes-Benz sedan that followed the 190.' },
      { id: 'mercedes-benz-e-class', name: 'Mercedes-Benz E-Class', type: 'sedan', since: 1993, tier: 2, fact: 'The mid-size Mercedes-Benz, long a favourite taxi in Europe.' },
      { id: 'mercedes-benz-s-class', name: 'Mercedes-Benz S-Class', type: 'sedan', since: 1972, tier: 2, fact: 'The flagship Mercedes-Benz, often first with new safety features.' },
      { id: 'mercedes-benz-gle', name: 'Mercedes-Benz GLE', type: 'suv', since: 1997, tier: 2, fact: 'A luxury SUV first sold as the M-Class.' },
      { id: 'mercedes-benz-sprinter', name: 'Mercedes-Benz Sprinter', type: 'van', since: 1995, tier: 2, fact: 'A large van used as a bus, an ambulance and a delivery van.' },
    ],
  },
  {
    make: 'Mercedes-AMG',
    country: 'Germany',
    cars: [
      { id: 'mercedes-amg-gt', name: 'Mercedes-AMG GT', type: 'sports', since: 2014, tier: 3, fact: 'The second sports car developed entirely by AMG itself.' },
    ],
  },
  {
    make: 'BMW',
    country: 'Germany',
    cars: [
      { id: 'bmw-3-series', name: 'BMW 3 Series', type: 'sedan', since: 1975, tier: 2, fact: "BMW's best-selling model." },
      { id: 'bmw-5-series', name: 'BMW 5 Series', type: 'sedan', since: 1972, tier: 2, fact: "BMW's mid-size executive sedan, built since 1972." },
      { id: 'bmw-x5', name: 'BMW X5', type: 'suv', since: 1999, tier: 1, fact: "BMW's first SUV, which it calls a Sports Activity Vehicle." },
      { id: 'bmw-x6', name: 'BMW X6', type: 'suv', since: 2008, tier: 3, fact: 'One of the first SUVs shaped like a coupé, with a sloping roof.' },
      { id: 'bmw-i8', name: 'BMW i8', type: 'sports', since: 2014, tier: 3, fact: 'A plug-in hybrid sports car whose doors swing upwards.' },
    ],
  },
  {
    make: 'Audi',
    country: 'Germany',
    cars: [
      { id: 'audi-a4', name: 'Audi A4', type: 'sedan', since: 1994, tier: 2, fact: "Audi's compact executive sedan, which followed the Audi 80." },
      { id: 'audi-q7', name: 'Audi Q7', type: 'suv', since: 2005, tier: 2, fact: "Audi's first SUV." },
      { id: 'audi-r8', name: 'Audi R8', type: 'super', since: 2006, tier: 3, fact: "Audi's supercar, which shares much with the Lamborghini Huracán." },
    ],
  },
  {
    make: 'Porsche',
    country: 'Germany',
    cars: [
      { id: 'porsche-911', name: 'Porsche 911', type: 'sports', since: 1964, tier: 1, fact: 'Still keeps its engine at the back, as it has since 1964.' },
      { id: 'porsche-cayenne', name: 'Porsche Cayenne', type: 'suv', since: 2002, tier: 2, fact: "Porsche's first SUV." },
    ],
  },
  {
    make: 'Volkswagen',
    country: 'Germany',
    cars: [
      { id: 'volkswagen-golf', name: 'Volkswagen Golf', type: 'hatch', since: 1974, tier: 1, fact: 'For many years the best-selling car in Europe.' },
      { id: 'volkswagen-beetle', name: 'Volkswagen Beetle', type: 'classic', since: 1938, tier: 1, fact: 'Made for 65 years; over 21 million built.' },
      { id: 'volkswagen-passat', name: 'Volkswagen Passat', type: 'sedan', since: 1973, tier: 2, fact: 'Named after a trade wind.' },
      { id: 'volkswagen-type-2', name: 'Volkswagen Type 2', type: 'van', since: 1950, tier: 2, fact: "Volkswagen's first van, nicknamed the Kombi or the Bus." },
      { id: 'volkswagen-touareg', name: 'Volkswagen Touareg', type: 'suv', since: 2002, tier: 3, fact: 'Named after the Tuareg people of the Sahara.' },
    ],
  },
  {
    make: 'Land Rover',
    country: 'United Kingdom',
    cars: [
      { id: 'range-rover', name: 'Range Rover', type: 'suv', since: 1970, tier: 1, fact: 'A luxury off-roader first built in 1970.' },
      { id: 'range-rover-sport', name: 'Range Rover Sport', type: 'suv', since: 2005, tier: 2, fact: 'A shorter, sportier Range Rover.' },
      { id: 'range-rover-evoque', name: 'Range Rover Evoque', type: 'suv', since: 2011, tier: 3, fact: 'The smallest Range Rover.' },
      { id: 'land-rover-defender', name: 'Land Rover Defender', type: 'suv', since: 1983, tier: 2, fact: 'A rugged off-roader descended from the first Land Rover of 1948.' },
    ],
  },
  {
    make: 'Rolls-Royce',
    country: 'United Kingdom',
    cars: [
      { id: 'rolls-royce-phantom', name: 'Rolls-Royce Phantom', type: 'sedan', since: 2003, tier: 2, fact: 'The flagship Rolls-Royce, with rear doors hinged at the back.' },
      { id: 'rolls-royce-cullinan', name: 'Rolls-Royce Cullinan', type: 'suv', since: 2018, tier: 2, fact: "Rolls-Royce's first SUV, named after the largest diamond ever found." },
    ],
  },
  {
    make: 'Bentley',
    country: 'United Kingdom',
    cars: [
      { id: 'bentley-continental-gt', name: 'Bentley Continental GT', type: 'sports', since: 2003, tier: 3, fact: 'The first new Bentley made after Volkswagen bought the company.' },
    ],
  },
  {
    make: 'Aston Martin',
    country: 'United Kingdom',
    cars: [
      { id: 'aston-martin-db11', name: 'Aston Martin DB11', type: 'sports', since: 2016, tier: 3, fact: 'DB stands for David Brown, who owned Aston Martin from 1947.' },
    ],
  },
  {
    make: 'McLaren',
    country: 'United Kingdom',
    cars: [
      { id: 'mclaren-720s', name: 'McLaren 720S', type: 'super', since: 2017, tier: 3, fact: 'Named after its power: 720 metric horsepower.' },
    ],
  },
  {
    make: 'Mini',
    country: 'United Kingdom',
    cars: [
      { id: 'mini-cooper', name: 'Mini Cooper', type: 'hatch', since: 2001, tier: 2, fact: 'The modern Mini, built by BMW in Oxford, England.' },
    ],
  },
  {
    make: 'Volvo',
    country: 'Sweden',
    cars: [
      { id: 'volvo-xc90', name: 'Volvo XC90', type: 'suv', since: 2002, tier: 2, fact: "Volvo's large SUV, with seven seats." },
    ],
  },
  {
    make: 'Ford',
    country: 'United States',
    cars: [
      { id: 'ford-mustang', name: 'Ford Mustang', type: 'sports', since: 1964, tier: 1, fact: 'The car that started the pony car class in America.' },
      { id: 'ford-explorer', name: 'Ford Explorer', type: 'suv', since: 1990, tier: 2, fact: 'One of the best-selling SUVs in American history.' },
      { id: 'ford-f-150', name: 'Ford F-150', type: 'pickup', since: 1948, tier: 2, fact: "Part of the F-Series, America's best-selling vehicle for over 40 years." },
      { id: 'ford-ranger', name: 'Ford Ranger', type: 'pickup', since: 1983, tier: 3, fact: "Ford's mid-size pickup, designed in Australia since 2011." },
      { id: 'ford-edge', name: 'Ford Edge', type: 'suv', since: 2006, tier: 3, fact: 'A mid-size crossover SUV with two rows of seats.' },
    ],
  },
  {
    make: 'Chevrolet',
    country: 'United States',
    cars: [
      { id: 'chevrolet-camaro', name: 'Chevrolet Camaro', type: 'sports', since: 1966, tier: 2, fact: "Chevrolet's answer to the Ford Mustang." },
      { id: 'chevrolet-corvette', name: 'Chevrolet Corvette', type: 'sports', since: 1953, tier: 3, fact: "America's longest-running sports car, built since 1953." },
    ],
  },
  {
    make: 'Dodge',
    country: 'United States',
    cars: [
      { id: 'dodge-challenger', name: 'Dodge Challenger', type: 'sports', since: 1970, tier: 3, fact: 'A muscle car whose modern version looks much like the 1970 original.' },
    ],
  },
  {
    make: 'Jeep',
    country: 'United States',
    cars: [
      { id: 'jeep-wrangler', name: 'Jeep Wrangler', type: 'suv', since: 1986, tier: 1, fact: 'A descendant of the Willys Jeep of the Second World War.' },
      { id: 'jeep-grand-cherokee', name: 'Jeep Grand Cherokee', type: 'suv', since: 1992, tier: 2, fact: "Jeep's larger family SUV, first sold in 1992." },
    ],
  },
  {
    make: 'Cadillac',
    country: 'United States',
    cars: [
      { id: 'cadillac-escalade', name: 'Cadillac Escalade', type: 'suv', since: 1998, tier: 2, fact: "Cadillac's full-size luxury SUV." },
    ],
  },
  {
    make: 'Lincoln',
    country: 'United States',
    cars: [
      { id: 'lincoln-navigator', name: 'Lincoln Navigator', type: 'suv', since: 1997, tier: 3, fact: "Lincoln's full-size luxury SUV, related to the Ford Expedition." },
    ],
  },
  {
    make: 'Hummer',
    country: 'United States',
    cars: [
      { id: 'hummer-h2', name: 'Hummer H2', type: 'suv', since: 2002, tier: 2, fact: "A civilian SUV styled after the US Army's Humvee." },
    ],
  },
  {
    make: 'Tesla',
    country: 'United States',
    cars: [
      { id: 'tesla-model-3', name: 'Tesla Model 3', type: 'sedan', since: 2017, tier: 2, fact: 'One of the best-selling electric cars in the world.' },
      { id: 'tesla-model-s', name: 'Tesla Model S', type: 'sedan', since: 2012, tier: 3, fact: "Tesla's first sedan, fully electric." },
      { id: 'tesla-cybertruck', name: 'Tesla Cybertruck', type: 'pickup', since: 2023, tier: 2, fact: 'An electric pickup with a body of stainless steel.' },
    ],
  },
  {
    make: 'Infiniti',
    country: 'Japan',
    cars: [
      { id: 'infiniti-qx80', name: 'Infiniti QX80', type: 'suv', since: 2004, tier: 3, fact: 'A large luxury SUV built on the Nissan Patrol.' },
    ],
  },
  {
    make: 'Acura',
    country: 'Japan',
    cars: [
      { id: 'acura-mdx', name: 'Acura MDX', type: 'suv', since: 2000, tier: 3, fact: 'A luxury SUV from Honda, sold under the Acura name.' },
    ],
  },
  {
    make: 'Bugatti',
    country: 'France',
    cars: [
      { id: 'bugatti-veyron', name: 'Bugatti Veyron', type: 'super', since: 2005, tier: 2, fact: 'The first production car with more than 1,000 horsepower.' },
      { id: 'bugatti-chiron', name: 'Bugatti Chiron', type: 'super', since: 2016, tier: 2, fact: 'Named after the Monaco racing driver Louis Chiron.' },
    ],
  },
  {
    make: 'Koenigsegg',
    country: 'Sweden',
    cars: [
      { id: 'koenigsegg-agera', name: 'Koenigsegg Agera', type: 'super', since: 2011, tier: 3, fact: 'A Swedish hypercar; agera is Swedish for "to act".' },
    ],
  },
];

function withPhoto(car: Omit<CarRecord, 'image' | 'credit'>): CarRecord {
  const image = carPhotoAsset(car.id);
  const credit = carPhotoCredit(car.id);
  return Object.freeze(image && credit ? { ...car, image, credit } : car);
}

/** The built-in cars, in table order. Read-only and shared. */
export const CARS: readonly CarRecord[] = Object.freeze(
  MAKES.flatMap(({ make, country, cars }) => cars.map((car) => withPhoto({ ...car, make, country }))),
);

const byId = new Map(CARS.map((car) => [car.id, car]));

/** The car with this id, or the first car of the table when there is none. */
export function carOrFirst(id: string): CarRecord {
  const car = byId.get(id) ?? CARS[0];
  if (!car) throw new Error('[cars] the table is empty');
  return car;
}

export function carById(id: string): CarRecord | undefined {
  return byId.get(id);
}

/** The car on the games menu's car card. */
export const MENU_CAR: CarRecord = carOrFirst('mercedes-benz-g-class');

/** The car pictured on the car set-up. */
export const SETUP_CAR: CarRecord = carOrFirst('lamborghini-aventador');

/** Whether this build ships a photo (with its credit) for every car, which the car game needs. */
export const CAR_PHOTOS_COMPLETE: boolean = CARS.every((car) => car.image !== undefined);
